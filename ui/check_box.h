// A check box whose click handler runs after every change of its state, by the user or by code,
// and can be detached (left empty) while code corrects the state.
#pragma once

#include <QCheckBox>
#include <functional>

namespace kestrova {

class TCheckBox : public QCheckBox {
  public:
    TCheckBox(const QString& text, QWidget* parent);

    std::function<void()> OnClick;
};

}  // namespace kestrova
