// The status line: a label sized to its text that keeps its right edge where it was put, so
// longer texts grow to the left.
#pragma once

#include <QLabel>

namespace kestrova {

class StatusLabel : public QLabel {
    Q_OBJECT

  public:
    StatusLabel(int rightEdge, int top, int height, QWidget* parent);

    // Sets the text and lays the label out again around it.
    void SetText(const QString& text);
    void SetTextColor(const QColor& color);

  private:
    int rightEdge_;
    int top_;
    int height_;
};

}  // namespace kestrova
