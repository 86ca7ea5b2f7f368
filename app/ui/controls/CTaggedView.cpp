/*
 * Collects the tagged views among a container's direct children, not deeper ones; a null container
 * gives none, and the first match wins for duplicate tags.
 */
#include "CTaggedView.h"

QList<CTaggedView*> TaggedSubviews(QWidget* container)
{
    QList<CTaggedView*> views;
    if (!container)
        return views;
    for (QObject* child : container->children()) {
        if (auto* view = dynamic_cast<CTaggedView*>(child))
            views << view;
    }
    return views;
}

CTaggedView* FindTaggedSubview(QWidget* container, int tag)
{
    for (CTaggedView* view : TaggedSubviews(container)) {
        if (view->tag() == tag)
            return view;
    }
    return nullptr;
}
