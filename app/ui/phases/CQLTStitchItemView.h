// The card of a source photograph in the stitch phase: the plain card, laid out as the arrange
// phase's cards are.
#pragma once

#include "CQLTItemView.h"

class CQLTStitchItemView : public CQLTItemView {
public:
    explicit CQLTStitchItemView(QWidget* parent = nullptr) : CQLTItemView(parent) {}
};
