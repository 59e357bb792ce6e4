#include "ui/check_box.h"

namespace kestrova {

TCheckBox::TCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
    // toggled() fires for a changed state only, whoever changed it.
    connect(this, &QCheckBox::toggled, this, [this] {
        if (OnClick) {
            OnClick();
        }
    });
}

}  // namespace kestrova
