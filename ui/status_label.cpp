/*
 * Keeps a plain-text label's right edge fixed by working out its width and left position anew for
 * each text.
 */
#include "ui/status_label.h"

#include <QPalette>

namespace kestrova {

StatusLabel::StatusLabel(int rightEdge, int top, int height, QWidget* parent)
    : QLabel(parent), rightEdge_(rightEdge), top_(top), height_(height) {
    setAlignment(Qt::AlignRight | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
}

void StatusLabel::SetText(const QString& text) {
    setText(text);
    const int width = fontMetrics().horizontalAdvance(text);
    // With a right edge of 400 and a text 120 pixels wide, the label starts at 280.
    setGeometry(rightEdge_ - width, top_, width, height_);
}

void StatusLabel::SetTextColor(const QColor& color) {
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, color);
    setPalette(colors);
}

}  // namespace kestrova
