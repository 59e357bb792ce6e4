/*
 * Keeps a single-selection list whose rows carry a check mark. Mouse presses are tested against
 * the rectangle the style gives the mark, found through CheckRowDelegate, while Space acts on the
 * selected row. Both paths end in ToggleByUser, which alone runs OnClickCheck. The check states
 * live in the list items themselves.
 */
#include "ui/check_list_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>

#include "ui/form_style.h"

namespace kestrova {

// Rows of one fixed height, and the check mark's place as the style draws it.
class CheckRowDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), form::kListRowHeight};
    }

    QRect CheckRect(const QStyleOptionViewItem& option, const QModelIndex& index) const {
        QStyleOptionViewItem itemOption(option);
        // Copies the item's check state and text into the option; without them the style would not
        // know that the row has a mark to place.
        initStyleOption(&itemOption, index);
        const QWidget* widget = itemOption.widget;
        const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        return style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &itemOption, widget);
    }
};

TCheckListBox::TCheckListBox(QWidget* parent)
    : QListWidget(parent), rowDelegate_(std::make_unique<CheckRowDelegate>()) {
    setItemDelegate(rowDelegate_.get());
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets Qt reuse one row's measured size for the others, which holds because sizeHint gives
    // them one height.
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A sunken two-pixel border, as a Windows list box has.
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    // The lists take no text input: keep the input method off while they have the focus.
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

TCheckListBox::~TCheckListBox() {
    // The view does not own its delegate, and rowDelegate_ is destroyed before the QListWidget
    // base, so the view lets go of it first.
    setItemDelegate(nullptr);
}

void TCheckListBox::AddItem(std::string_view utf8Text) {
    addItem(QString::fromUtf8(utf8Text.data(), static_cast<qsizetype>(utf8Text.size())));
    QListWidgetItem* row = item(count() - 1);
    // Not user-checkable: the toggling rules are ours, not the delegate's.
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // Storing a state, even Unchecked, makes the mark appear; a row without one gets no check
    // indicator.
    row->setCheckState(Qt::Unchecked);
}

QString TCheckListBox::ItemText(int row) const {
    return item(row)->text();
}

bool TCheckListBox::Checked(int row) const {
    return item(row)->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int row, bool checked) {
    item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TCheckListBox::SelectRow(int row) {
    setCurrentRow(row);
}

int TCheckListBox::SelectedRow() const {
    const QListWidgetItem* current = currentItem();
    // An item can stay current after losing its selection, so both are tested.
    return current != nullptr && current->isSelected() ? row(current) : -1;
}

QRect TCheckListBox::CheckMarkRect(int row) const {
    const QModelIndex index = model()->index(row, 0);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return rowDelegate_->CheckRect(option, index);
}

void TCheckListBox::mousePressEvent(QMouseEvent* event) {
    QListWidget::mousePressEvent(event);
    ToggleIfOnCheckMark(*event);
}

void TCheckListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click toggles again, as every press on the mark does.
    QListWidget::mouseDoubleClickEvent(event);
    ToggleIfOnCheckMark(*event);
}

void TCheckListBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        const int row = SelectedRow();
        if (row >= 0) {
            ToggleByUser(row);
        }
        // Space is consumed even when no row is selected, so the base class does not act on it
        // too.
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TCheckListBox::ToggleIfOnCheckMark(const QMouseEvent& event) {
    if (event.button() != Qt::LeftButton) {
        return;
    }
    const QPoint position = event.position().toPoint();
    const QModelIndex index = indexAt(position);
    // Position and rectangle are both in viewport coordinates; a press below the last row gives an
    // invalid index and toggles nothing.
    if (index.isValid() && CheckMarkRect(index.row()).contains(position)) {
        ToggleByUser(index.row());
    }
}

void TCheckListBox::ToggleByUser(int row) {
    // The check changes first so that the handler reads the new state; calling an empty
    // OnClickCheck would throw.
    SetChecked(row, !Checked(row));
    if (OnClickCheck) {
        OnClickCheck();
    }
}

}  // namespace kestrova
