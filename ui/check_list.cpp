#include "ui/check_list.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

#include "ui/form_style.h"

namespace kestrova {

namespace {

// The current row of the list that has the focus: a dotted frame inside the row, in the colour
// of the row's text, so a keyboard user sees where Space acts (the styles' own cue can be a
// one-pixel edge hardly darker than the highlight).
void DrawFocusFrame(QPainter& painter, const QStyleOptionViewItem& row) {
    const bool highlighted = (row.state & QStyle::State_Selected) != 0;
    QPen pen(row.palette.color(highlighted ? QPalette::HighlightedText : QPalette::Text));
    pen.setWidth(1);
    pen.setDashPattern({1.0, 1.0});  // every other pixel, as desktop focus frames are drawn
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(row.rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

}  // namespace

// Rows of one fixed height: the check mark in its own column, then the text, which alone takes
// the highlight.
class CheckRowDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), form::kListRowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        const QWidget* widget = item.widget;
        const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();

        const int width = CheckList::kCheckColumnWidth;
        const int side = std::min(width - 2, option.rect.height() - 2);
        QStyleOptionViewItem check(item);
        check.rect = QRect(option.rect.left() + (width - side) / 2,
                           option.rect.top() + (option.rect.height() - side) / 2, side, side);
        check.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        check.state |= item.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);

        // The highlight, from the check column's end to the row's end.
        QStyleOptionViewItem panel(item);
        panel.rect = option.rect.adjusted(width, 0, 0, 0);
        panel.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        panel.state &= ~QStyle::State_HasFocus;
        panel.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &panel, painter, widget);
        if (item.state & QStyle::State_HasFocus) {
            DrawFocusFrame(*painter, panel);
        }

        // The text where the style puts it beside a check mark, over the highlight just drawn.
        const QRect textBeside = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
        QStyleOptionViewItem text(panel);
        text.text = item.text;
        text.rect = option.rect.adjusted(textBeside.left() - option.rect.left(), 0, 0, 0);
        text.state &= ~QStyle::State_HasFocus;
        text.palette.setColor(QPalette::Highlight, Qt::transparent);
        text.backgroundBrush = Qt::NoBrush;
        style->drawControl(QStyle::CE_ItemViewItem, &text, painter, widget);
    }
};

CheckList::CheckList(std::span<const std::string_view> utf8Items, QWidget* parent)
    : QListWidget(parent), rowDelegate_(std::make_unique<CheckRowDelegate>()) {
    setItemDelegate(rowDelegate_.get());
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A sunken two-pixel border, as a Windows list box has.
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    // The lists take no text input: keep the input method off while they have the focus.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    for (const std::string_view text : utf8Items) {
        addItem(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        QListWidgetItem* row = item(count() - 1);
        // Not user-checkable: the toggling rules are ours, not the view's.
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        row->setCheckState(Qt::Unchecked);
    }
}

CheckList::~CheckList() {
    setItemDelegate(nullptr);
}

QString CheckList::ItemText(int row) const {
    return item(row)->text();
}

bool CheckList::IsChecked(int row) const {
    return item(row)->checkState() == Qt::Checked;
}

void CheckList::SetChecked(int row, bool checked) {
    item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool CheckList::AllChecked() const {
    return static_cast<int>(CheckedRows().size()) == count();
}

bool CheckList::AnyChecked() const {
    return !CheckedRows().empty();
}

std::vector<int> CheckList::CheckedRows() const {
    std::vector<int> rows;
    for (int row = 0; row < count(); ++row) {
        if (IsChecked(row)) {
            rows.push_back(row);
        }
    }
    return rows;
}

void CheckList::HighlightRow(int row) {
    setCurrentRow(row);
}

int CheckList::HighlightedRow() const {
    const QListWidgetItem* current = currentItem();
    return current != nullptr && current->isSelected() ? row(current) : -1;
}

QItemSelectionModel::SelectionFlags CheckList::selectionCommand(const QModelIndex& index,
                                                                const QEvent* event) const {
    const QItemSelectionModel::SelectionFlags flags = QListWidget::selectionCommand(index, event);
    // Ctrl+click and Ctrl+Space would clear the highlight; Space must always find a row.
    if (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)) {
        if (index.isValid() && selectionModel()->isSelected(index)) {
            return QItemSelectionModel::NoUpdate;
        }
        return QItemSelectionModel::ClearAndSelect;
    }
    return flags;
}

void CheckList::mousePressEvent(QMouseEvent* event) {
    QListWidget::mousePressEvent(event);
    ToggleIfInCheckColumn(*event);
}

void CheckList::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click toggles again, as every press in the column does.
    QListWidget::mouseDoubleClickEvent(event);
    ToggleIfInCheckColumn(*event);
}

void CheckList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        const int row = HighlightedRow();
        if (row >= 0) {
            ToggleByUser(row);
        }
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void CheckList::ToggleIfInCheckColumn(const QMouseEvent& event) {
    if (event.button() != Qt::LeftButton) {
        return;
    }
    const QPoint position = event.position().toPoint();
    const QModelIndex index = indexAt(position);
    if (index.isValid() && position.x() - visualRect(index).left() < kCheckColumnWidth) {
        ToggleByUser(index.row());
    }
}

void CheckList::ToggleByUser(int row) {
    SetChecked(row, !IsChecked(row));
    Q_EMIT checkClicked(row);
}

}  // namespace kestrova
