// The guidance text: a bold title across the top and a description under it, in dark blue. The
// joint-modification dialog shows its own guidance with it too.
#pragma once

#include <QScrollArea>

class QLabel;

class CQLTGuidanceScrollView : public QScrollArea {
public:
    explicit CQLTGuidanceScrollView(QWidget* parent = nullptr);

    void setGuidanceTitle(const QString& title);
    void setGuidanceDescription(const QString& description);

    void setupGuidanceTitleFiled();
    void resizeTitleFiled();
    void setTitleTextColor();
    void resizeDescriptionField();

    QLabel* titleField() const { return _textField_Title; }
    QLabel* descriptionField() const { return _textFieldDescription; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupDescriptionField();

    QLabel* _textField_Title = nullptr;       // a child of the scroll view itself
    QLabel* _textFieldDescription = nullptr;  // a child of the document view
};
