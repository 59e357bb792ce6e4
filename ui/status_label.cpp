#include "ui/status_label.h"

#include <QPalette>
#include <algorithm>

namespace kestrova {

StatusLabel::StatusLabel(int rightEdge, int top, int height, QWidget* parent)
    : QLabel(parent), rightEdge_(rightEdge), top_(top), height_(height) {
    setAlignment(Qt::AlignRight | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
}

void StatusLabel::SetText(const QString& text) {
    setText(text);
    // Sized to the text both ways: a face taller than the stored height would lose its
    // descenders (IPA P Gothic at 12 px is 13 px high).
    const int width = fontMetrics().horizontalAdvance(text);
    setGeometry(rightEdge_ - width, top_, width, std::max(height_, fontMetrics().height()));
}

void StatusLabel::SetTextColor(const QColor& color) {
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, color);
    setPalette(colors);
}

}  // namespace kestrova
