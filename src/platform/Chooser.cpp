#include "platform/Chooser.h"

#include <QAbstractItemView>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QWheelEvent>

#include "core/SecretText.h"
#include "platform/ForgetTexts.h"
#include "platform/ListBox.h"

// The rows of a chooser. Its list view searches them with the text typed so far, which the view
// keeps in a buffer of its own and hands to match(). Holding a share of that text here, the view
// never changes it in place (an added letter makes it a new copy), so every buffer that held it
// ends here, and is overwritten as it goes.
//
// A row that goes (the chooser is cleared or filled anew) leaves its texts and bytes here, and
// they are overwritten once no view holds them any more.
class ChooserRowsModel final : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    ~ChooserRowsModel() override
    {
        SecretText::Wipe(m_search);
        WipeLetGo();
    }

    bool removeRows(int row, int count, const QModelIndex& parent) override
    {
        {
            // Taken out quietly: the rows go right after.
            const QSignalBlocker quiet(this);
            for (int r = row; r < row + count && !parent.isValid(); ++r) letGo(item(r));
        }
        const bool removed = QStandardItemModel::removeRows(row, count, parent);
        WipeLetGo();
        return removed;
    }

    // What a view still held when its row went is overwritten once the view lets go.
    void WipeLetGo() { m_letGo.WipeLast(); }
    size_t LetGoHeld() const { return m_letGo.Held(); }

    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                          Qt::MatchFlags flags) const override
    {
        QString search = value.toString();
        SecretText::Wipe(m_search);
        m_search = search;
        return QStandardItemModel::match(start, role, value, hits, flags);
    }

    void ForgetSearch() { SecretText::Wipe(m_search); }

private:
    // Every text and bytes of the row's roles are kept here and taken out of the row.
    void letGo(QStandardItem* row)
    {
        if (row == nullptr) return;
        const QMap<int, QVariant> roles = itemData(row->index());
        for (auto role = roles.begin(); role != roles.end(); ++role) {
            const int type = role.value().typeId();
            // The edit role is the display role's own value.
            if (role.key() == Qt::EditRole) continue;
            if (type == QMetaType::QString) {
                m_letGo.Keep(role.value().toString());
            } else if (type == QMetaType::QByteArray) {
                m_letGo.Keep(role.value().toByteArray());
            } else {
                continue;
            }
            row->setData(QVariant(), role.key());
        }
    }

    mutable QString m_search;
    SecretText::LetGo m_letGo;
};

Chooser::Chooser(QWidget* parent) : QComboBox(parent), m_rows(new ChooserRowsModel(this))
{
    setModel(m_rows);
    setFocusPolicy(Qt::StrongFocus);
}

Chooser::~Chooser() { ForgetTexts::Chooser(*this); }

void Chooser::ForgetSearch()
{
    // An empty search makes the view let go of its text; only a view with rows searches.
    const QSignalBlocker quiet(this);
    const bool empty = count() == 0;
    if (empty) addItem(QString());
    view()->keyboardSearch(QString());
    if (empty) clear();
    m_rows->ForgetSearch();
}

void Chooser::ForgetRows()
{
    // The chooser keeps the text of its current row, and the pop-up's item delegate that of the
    // last row it drew: both take an empty row's, which goes too.
    const QSignalBlocker quiet(this);
    addItem(QString());
    setCurrentIndex(0);
    ListBox::ForgetItemDelegate(*view());
    clear();
    m_rows->WipeLetGo();
}

size_t Chooser::LetGoHeld() const { return m_rows->LetGoHeld(); }

void Chooser::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}
