// A list whose rows are a check column followed by the item text. The user toggles an item by
// pressing the left button anywhere in its check column, or Space on the highlighted row; the
// check changes, then checkClicked() is emitted. A click on the text only highlights the row,
// checks set from code emit nothing, and one row always stays highlighted.
#pragma once

#include <QListWidget>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace kestrova {

class CheckRowDelegate;

class CheckList : public QListWidget {
    Q_OBJECT

  public:
    // The width of the check column at the start of every row.
    static constexpr int kCheckColumnWidth = 15;

    CheckList(std::span<const std::string_view> utf8Items, QWidget* parent);
    ~CheckList() override;

    QString ItemText(int row) const;
    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);
    bool AllChecked() const;
    bool AnyChecked() const;
    std::vector<int> CheckedRows() const;
    // Highlights one row (single selection).
    void HighlightRow(int row);
    // The highlighted row, or -1 while there is none.
    int HighlightedRow() const;

  Q_SIGNALS:
    // The user toggled `row`; its check has already changed.
    void checkClicked(int row);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

  private:
    void ToggleIfInCheckColumn(const QMouseEvent& event);
    void ToggleByUser(int row);

    std::unique_ptr<CheckRowDelegate> rowDelegate_;
};

}  // namespace kestrova
