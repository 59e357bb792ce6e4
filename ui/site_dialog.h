// The dialog 「取得先の設定」: the site's address and the proxy, typed or pasted, without an editor
// for tvr.ini. It only asks; the window checks the values and saves them.
#pragma once

#include <QDialog>

#include "ui/dialogs.h"

class QLineEdit;

namespace kestrova {

class SiteDialog : public QDialog {
  public:
    SiteDialog(const SiteDialogValues& current, const SiteDialogSettings& settings,
               QWidget* parent);

    SiteDialogValues Values() const;

  private:
    QLineEdit* host_ = nullptr;
    QLineEdit* proxy_ = nullptr;
};

}  // namespace kestrova
