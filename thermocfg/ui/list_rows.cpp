#include "thermocfg/ui/list_rows.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QStyleOptionMenuItem>
#include <QStyledItemDelegate>

namespace thermocfg {

namespace {

// The other lists drop down as menus: each row is a menu item in the list's font. An editable
// list drops down as a plain item view in the application's font instead; this delegate gives
// its rows the list's font and the menu item's height.
class MenuHeightRows : public QStyledItemDelegate {
public:
    explicit MenuHeightRows(QComboBox* list) : QStyledItemDelegate(list), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionMenuItem item;
        item.initFrom(list_);
        item.font = list_->font();
        item.fontMetrics = QFontMetrics(item.font);
        item.text = index.data(Qt::DisplayRole).toString();
        item.menuItemType = QStyleOptionMenuItem::Normal;
        item.checkType = QStyleOptionMenuItem::NonExclusive;
        item.rect = option.rect;
        item.menuRect = option.rect;
        return list_->style()->sizeFromContents(QStyle::CT_MenuItem, &item, option.rect.size(),
                                                list_);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->font = list_->font();
        option->fontMetrics = QFontMetrics(option->font);
    }

private:
    QComboBox* list_;
};

} // namespace

void DropDownLikeTheOtherLists(QComboBox* list) {
    list->view()->setFont(list->font());
    list->setItemDelegate(new MenuHeightRows(list));
    list->setMaxVisibleItems(list->count());
}

} // namespace thermocfg
