// A list whose rows are a check mark followed by the item text. The user toggles an item by
// pressing the left button on its check mark, or Space on the selected row; the check changes,
// then OnClickCheck runs. A click on the text only selects the row, and checks set from code run
// nothing.
#pragma once

#include <QListWidget>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kestrova {

class CheckRowDelegate;

class TCheckListBox : public QListWidget {
  public:
    explicit TCheckListBox(QWidget* parent);
    ~TCheckListBox() override;

    void AddItem(std::string_view utf8Text);
    int Count() const { return count(); }
    QString ItemText(int row) const;
    bool Checked(int row) const;
    void SetChecked(int row, bool checked);
    // Highlights one row (single selection).
    void SelectRow(int row);
    int SelectedRow() const;
    // Where the row's check mark is drawn, in viewport coordinates.
    QRect CheckMarkRect(int row) const;

    std::function<void()> OnClickCheck;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void ToggleIfOnCheckMark(const QMouseEvent& event);
    void ToggleByUser(int row);

    std::unique_ptr<CheckRowDelegate> rowDelegate_;
};

}  // namespace kestrova
