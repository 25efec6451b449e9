/*
 * Shows the records named by the table page's key list in a modal grid, where the user can sort
 * them, drop them from the list and pick one. MenuItem_ListViewClick builds a TForm_List and gives
 * it the headings, the column widths, the table, the key field and a pointer to the state's key
 * list. On the first show, FormShow fetches the rows by key in statements of bounded length and
 * hands them to ListGridModel as ListRows: one string per row plus the end offset of each cell.
 * FixedColumnsView shares that model and its selection model. Sorting, removing and mouse releases
 * write the grid's order back into the key list, and done turns the current row into a place in
 * that list.
 */
#include "workspace/tools/ListView.h"

#include "app/StartUp.h"
#include "components/DialogBehaviour.h"
#include "components/BVMaskEdit.h"
#include "components/BVMemo.h"
#include "platform/modal/Modal.h"
#include "workspace/tablepage/ColumnList.h"
#include "workspace/MainWindow.h"
#include "workspace/tablepage/Navigation.h"
#include "workspace/tablepage/RecordDisplay.h"
#include "workspace/tablepage/TablePage.h"
#include "workspace/tablepage/ValueChecks.h"

#include "ui_ListView.h"
#include "ui_Main.h"

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>

using namespace platform::engine;

namespace {

// Returns row indexes in sorted order. First it finds the prefix that all texts share. For
// example, "ab1", "ab2" and "ab" share 2 units. Then "ab" gets heads of all zeros and sorts first,
// while "ab1" and "ab2" differ in the top unit of head[0].
std::vector<int> sortedViewOrder(const std::vector<QStringView>& texts, bool ascending)
{
    // Each text carries the eight code units after the prefix all texts share as two numbers,
    // which settle nearly every comparison without reading the texts scattered over the heap;
    // the row breaks ties between equal texts, so a sort in place keeps them in their order.
    qsizetype common = texts.empty() ? 0 : texts.front().size();
    // The shared prefix shrinks against each text in turn. It stops early once nothing is shared,
    // since it can only get shorter.
    for (QStringView t : texts) {
        const QStringView first = texts.front();
        const qsizetype n = std::min(common, t.size());
        qsizetype k = 0;
        while (k < n && t[k] == first[k])
            ++k;
        common = k;
        if (common == 0)
            break;
    }
    struct Item {
        quint64 head[2];  // code units common..common+7, the first one highest; 0 past the end
        int row;
    };
    std::vector<Item> items;
    items.reserve(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        const QStringView t = texts[i];
        Item item{{0, 0}, static_cast<int>(i)};
        // Units 0 to 3 after the prefix are shifted into head[0] and units 4 to 7 into head[1].
        // Past a text's end, 0 is shifted in, so a shorter text ranks below a longer one with the
        // same start.
        for (qsizetype k = 0; k < 8; ++k) {
            const qsizetype at = common + k;
            item.head[k / 4] = (item.head[k / 4] << 16) | (at < t.size() ? t[at].unicode() : 0u);
        }
        items.push_back(item);
    }
    // By character code, as QString::compare with case.
    auto compare = [&texts](const Item& a, const Item& b) {
        if (a.head[0] != b.head[0])
            return a.head[0] < b.head[0] ? -1 : 1;
        if (a.head[1] != b.head[1])
            return a.head[1] < b.head[1] ? -1 : 1;
        // The texts are read only when all eight units after the prefix are equal.
        return texts[static_cast<size_t>(a.row)].compare(texts[static_cast<size_t>(b.row)], Qt::CaseSensitive);
    };
    // Descending order flips only the text comparison. The row tie-break stays ascending, so equal
    // texts keep their original order in both directions.
    std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
        const int c = compare(a, b);
        if (c != 0)
            return ascending ? c < 0 : c > 0;
        return a.row < b.row;
    });
    std::vector<int> order;
    order.reserve(items.size());
    for (const Item& item : items)
        order.push_back(item.row);
    return order;
}

} // namespace

// The views point into texts, which outlives them because they are used only inside this call.
std::vector<int> SortedRowOrder(const QStringList& texts, bool ascending)
{
    std::vector<QStringView> views(texts.cbegin(), texts.cend());
    return sortedViewOrder(views, ascending);
}

// For the key "rowid", the row identifier is selected explicitly in front of the table's columns
// so it comes back as a field. keyText is expected in KeyListText's form. For example, key "id"
// with keyText "(1,2)" gives "SELECT * FROM " plus the quoted table, then "WHERE id IN(1,2)", then
// the ORDER BY line when useSortOrder is set.
QStringList ListSelectLines(const QString& table, const QString& keyFieldName, const QString& keyText,
                            bool useSortOrder, const QString& orderBy)
{
    const QString T = QuoteTableName(table);
    QStringList lines;
    if (keyFieldName == QLatin1String("rowid"))
        lines << QStringLiteral("SELECT rowid, ") + T + QStringLiteral(".* FROM ") + T;
    else
        lines << QStringLiteral("SELECT * FROM ") + T;
    const QString K = keyFieldName == QLatin1String("rowid") ? keyFieldName : QuoteIfBlank(keyFieldName);
    lines << QStringLiteral("WHERE ") + K + QStringLiteral(" IN") + keyText;
    if (useSortOrder)
        lines << QStringLiteral("ORDER BY ") + orderBy;
    return lines;
}

// ---------------------------------------------------------------------------------------------
// The grid's cells

void ListRows::addRow(QStringView text, const int* ends)
{
    // ends must point at cellsPerRow_ offsets, each the end of one cell in text. These go into one
    // flat vector, cellsPerRow_ entries per row.
    texts_.emplace_back(text.data(), text.size());
    ends_.insert(ends_.end(), ends, ends + cellsPerRow_);
}

// Joins the cells into one string and records each running length. Missing cells are empty and
// cells past cellsPerRow_ are dropped. For example, with 3 cells per row, {"a","bc"} gives "abc"
// with ends {1,3,3}.
void ListRows::addRow(const QStringList& cells)
{
    QString text;
    std::vector<int> ends;
    for (int c = 0; c < cellsPerRow_; ++c) {
        if (c < cells.size())
            text += cells[c];
        ends.push_back(static_cast<int>(text.size()));
    }
    addRow(text, ends.data());
}

// Moves the row's text out of from and copies its ends. from keeps its row count, so that row of
// from must not be read again.
void ListRows::take(ListRows& from, size_t row)
{
    texts_.push_back(std::move(from.texts_[row]));
    const auto first = from.ends_.begin() + static_cast<std::ptrdiff_t>(row * size_t(cellsPerRow_));
    ends_.insert(ends_.end(), first, first + cellsPerRow_);
}

// A cell runs from the previous cell's end to its own end. With ends {1,3,3} over "abc", cell 1 is
// "bc" and cell 2 is empty. A row or cell out of range gives an empty view.
QStringView ListRows::cell(size_t row, int cell) const
{
    if (row >= texts_.size() || cell < 0 || cell >= cellsPerRow_)
        return {};
    const int* ends = ends_.data() + row * size_t(cellsPerRow_);
    const int start = cell == 0 ? 0 : ends[cell - 1];
    return QStringView(texts_[row]).sliced(start, ends[cell] - start);
}

// order must name each current row once. Row i of the result is row order[i] of the old rows, with
// its text moved and its ends copied.
void ListRows::reorder(const std::vector<int>& order)
{
    std::vector<QString> texts;
    std::vector<int> ends;
    texts.reserve(order.size());
    ends.reserve(order.size() * size_t(cellsPerRow_));
    for (int from : order) {
        texts.push_back(std::move(texts_[static_cast<size_t>(from)]));
        const auto first = ends_.begin() + static_cast<std::ptrdiff_t>(size_t(from) * size_t(cellsPerRow_));
        ends.insert(ends.end(), first, first + cellsPerRow_);
    }
    texts_ = std::move(texts);
    ends_ = std::move(ends);
}

// Removes the text and that row's cellsPerRow_ ends together, so the flat ends stay aligned with
// the rows.
void ListRows::remove(size_t row)
{
    if (row >= texts_.size())
        return;
    texts_.erase(texts_.begin() + static_cast<std::ptrdiff_t>(row));
    const auto first = ends_.begin() + static_cast<std::ptrdiff_t>(row * size_t(cellsPerRow_));
    ends_.erase(first, first + cellsPerRow_);
}

int ListGridModel::rowCount(const QModelIndex& parent) const
{
    // The model is a flat table, so no index has child rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ListGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(headings_.size());
}

QVariant ListGridModel::data(const QModelIndex& index, int role) const
{
    // Only display text is given. Other roles get an empty QVariant.
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return cell(index.row(), index.column());
}

QVariant ListGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < headings_.size())
        return headings_[section];
    return {};
}

void ListGridModel::setHeadings(const QStringList& headings)
{
    beginResetModel();
    headings_ = headings;
    endResetModel();
}

void ListGridModel::setRows(ListRows rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// Column 0 is the 1-based row number, worked out from the row's place rather than stored. Other
// columns are stored cells shifted by one.
QString ListGridModel::cell(int row, int column) const
{
    if (row < 0 || row >= rowCount())
        return {};
    if (column == 0)
        return QString::number(row + 1);
    return fieldCell(row, column).toString();
}

QStringView ListGridModel::fieldCell(int row, int column) const
{
    if (row < 0 || column < 1)
        return {};
    return rows_.cell(static_cast<size_t>(row), column - 1);
}

// Moves rows without a model reset, so views keep their headings and widths.
void ListGridModel::reorder(const std::vector<int>& order)
{
    emit layoutAboutToBeChanged();
    rows_.reorder(order);
    emit layoutChanged();
}

// Row numbers follow the rows' places, so after a sort or removal only column 0 has to be
// repainted.
void ListGridModel::renumber()
{
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

// Wrapping the removal in begin/endRemoveRows lets the views and shared selection model drop just
// that row.
void ListGridModel::removeRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows({}, row, row);
    rows_.remove(static_cast<size_t>(row));
    endRemoveRows();
}

// ---------------------------------------------------------------------------------------------
// Columns that stay in place while the grid scrolls sideways: a second view over the same cells,
// lying on the first columns of the grid.

FixedColumnsView::FixedColumnsView(QTableView* grid) : QTableView(grid), grid_(grid)
{
    // The view is a child of the grid and lies over it. It shares the grid's model and selection
    // model, so a selection made in either shows in both.
    setObjectName(QStringLiteral("StringGrid_Fixed"));
    setModel(grid->model());
    setSelectionModel(grid->selectionModel());
    setSelectionBehavior(grid->selectionBehavior());
    setSelectionMode(grid->selectionMode());
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::CustomContextMenu);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(grid->verticalHeader()->minimumSectionSize());
    verticalHeader()->setDefaultSectionSize(grid->verticalHeader()->defaultSectionSize());
    horizontalHeader()->setSectionsMovable(false);
    // The widths follow the grid's columns; they are resized there.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // The grid's viewport goes under this view, so the fixed columns paint over the grid's first
    // columns.
    grid->viewport()->stackUnder(this);
    // The two vertical scroll bars follow each other. setValue emits only on a change, so the pair
    // does not loop.
    connect(grid->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(), &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, grid->verticalScrollBar(), &QAbstractSlider::setValue);
    // A fixed column resized in the grid takes the same width here, and the overlay is resized to
    // match.
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (column < count_) {
            setColumnWidth(column, size);
            place();
        }
    });
    // A reset brings new columns or rows, so the hiding, widths and visibility are applied again.
    connect(grid->model(), &QAbstractItemModel::modelReset, this, &FixedColumnsView::apply);
    // The grid's resize and show events come to eventFilter, which places the overlay again.
    grid->installEventFilter(this);
    hide();
}

void FixedColumnsView::setCount(int count)
{
    count_ = count;
    apply();
}

// Shows only the first count_ columns, at the grid's widths. With headings "Row" and one field and
// a count of 2, columns is not above count_, so the view stays hidden instead of covering the
// whole grid.
void FixedColumnsView::apply()
{
    const int columns = model() ? model()->columnCount() : 0;
    for (int c = 0; c < columns; ++c) {
        setColumnHidden(c, c >= count_);
        if (c < count_)
            setColumnWidth(c, grid_->columnWidth(c));
    }
    setVisible(count_ > 0 && columns > count_);
    place();
}

// The width is the sum of the fixed columns plus 1, set inside the grid's frame. The height covers
// the header and viewport, and the header height is copied so the rows line up with the grid's.
void FixedColumnsView::place()
{
    int width = 0;
    for (int c = 0; c < count_; ++c)
        width += grid_->columnWidth(c);
    const int frame = grid_->frameWidth();
    setGeometry(frame, frame, width + 1, grid_->viewport()->height() + grid_->horizontalHeader()->height());
    horizontalHeader()->setFixedHeight(grid_->horizontalHeader()->height());
}

bool FixedColumnsView::eventFilter(QObject* watched, QEvent* event)
{
    // Resizes and first shows of the grid change the room the overlay must cover.
    if (watched == grid_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    return QTableView::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// The window

TForm_List::TForm_List(MainState& state, const QString& databaseName, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TForm_List>()), state_(state)
{
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Query_Select runs against the database named by the caller.
    Query_Select.setDatabaseName(databaseName);
    ui_->StringGrid->setModel(&model_);
    ui_->StringGrid->horizontalHeader()->setSectionsMovable(false);
    ui_->StringGrid->horizontalHeader()->setSectionsClickable(true);
    ui_->StringGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Nothing shows the Options menu.
    ui_->Options1->menuAction()->setVisible(false);

    // The popup only sets the direction for the next heading click; it does not sort.
    auto* popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("PopupMenu1"));
    popup->addAction(ui_->Ascending1);
    popup->addAction(ui_->Descending1);
    connect(ui_->StringGrid, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& at) { popup->popup(ui_->StringGrid->viewport()->mapToGlobal(at)); });

    connect(ui_->BitBtn_Close, &QPushButton::clicked, this, &TForm_List::BitBtn_CloseClick);
    connect(ui_->Close1, &QAction::triggered, this, &TForm_List::BitBtn_CloseClick);
    connect(ui_->Ascending1, &QAction::triggered, this, &TForm_List::Ascending1Click);
    connect(ui_->Descending1, &QAction::triggered, this, &TForm_List::Descending1Click);
    connect(ui_->RemoveFromList1, &QAction::triggered, this, &TForm_List::Button_RemoveClick);
    connect(ui_->StringGrid, &QAbstractItemView::doubleClicked, this, &TForm_List::StringGridDblClick);
    // A click on a heading sorts; a drag that resizes a column is no click.
    connect(ui_->StringGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        SortGridByColumn(column);
        // The event filter already ran on this release before the header sent the click. This call
        // writes the key list again in the newly sorted order.
        afterMouseRelease();
    });
    // Every mouse release over the grid or its header renumbers the rows and rewrites the key list
    // through eventFilter.
    ui_->StringGrid->viewport()->installEventFilter(this);
    ui_->StringGrid->horizontalHeader()->viewport()->installEventFilter(this);

    // The fixed columns answer the mouse as the grid does.
    fixed_ = new FixedColumnsView(ui_->StringGrid);
    // The overlay has its own viewport and header, so its popup, double-click, heading click and
    // releases are wired as the grid's are.
    connect(fixed_, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& at) { popup->popup(fixed_->viewport()->mapToGlobal(at)); });
    connect(fixed_, &QAbstractItemView::doubleClicked, this, &TForm_List::StringGridDblClick);
    connect(fixed_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        SortGridByColumn(column);
        afterMouseRelease();
    });
    fixed_->viewport()->installEventFilter(this);
    fixed_->horizontalHeader()->viewport()->installEventFilter(this);

    CenterOnScreen(*this);
}

TForm_List::~TForm_List() = default;

void TForm_List::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The fill runs only on the first show, so showing the window again does not query again.
    if (!shown_) {
        shown_ = true;
        // A failed fill leaves the grid with what it got; the window stays usable.
        try {
            FormShow();
        } catch (const std::exception& error) {
            ShowApplicationException(error);
        }
    }
}

void TForm_List::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    QPushButton* close = ui_->BitBtn_Close;
    // Keeps the Close button centred in Panel_Ok at its current height.
    close->move((ui_->Panel_Ok->width() - close->width()) / 2, close->y());
}

bool TForm_List::eventFilter(QObject* watched, QEvent* event)
{
    // Releases on any of the four viewports count: grid, grid header, fixed view and fixed header.
    if (event->type() == QEvent::MouseButtonRelease
        && (watched == ui_->StringGrid->viewport() || watched == ui_->StringGrid->horizontalHeader()->viewport()
            || watched == fixed_->viewport() || watched == fixed_->horizontalHeader()->viewport()))
        afterMouseRelease();
    return QDialog::eventFilter(watched, event);
}

// Looks up the key's lower-cased name in the column list to pick how key values are written as
// literals.
int TForm_List::keyColumnType() const
{
    const QString lower = KeyFieldName.toLower();
    for (const auto& [name, column] : state_.ColumnList)
        if (name == lower && column)
            return column->ColumnType;
    // A serial column or row identifier that the column list does not carry is a number.
    return lower == state_.KeyColumn.toLower() ? ftAutoInc : ftString;
}

// An empty key list gives an empty string. Otherwise the result is "(" plus each key's literal
// joined by "," plus ")". An Oracle rowid is written as a string literal; any other rowid is
// written as a number.
QString TForm_List::KeyListText(const QStringList& keys) const
{
    if (keys.isEmpty())
        return {};
    const bool oracleRowId = KeyFieldName == QLatin1String("rowid") && state_.CurrentDatabase
                             && state_.CurrentDatabase->DBType == QLatin1String("ORACLE");
    const int type = KeyFieldName == QLatin1String("rowid") ? ftAutoInc : keyColumnType();
    QStringList items;
    items.reserve(keys.size());
    for (const QString& key : keys) {
        // A record whose key is NULL has no key to list it by: NULL matches no key.
        if (IsNullKeyEntry(key))
            items << QStringLiteral("NULL");
        else
            items << (oracleRowId ? SqlLiteral(ftString, key) : KeyValueLiteral(type, key));
    }
    return QLatin1Char('(') + items.join(QLatin1Char(',')) + QLatin1Char(')');
}

void TForm_List::FormShow()
{
    const QStringList headings = model_.headings();
    // Finds the column that holds the key, ignoring case. It stays -1 when no heading matches, and
    // key-list updates are then skipped.
    KeyGridColumn = -1;
    for (int c = 0; c < headings.size(); ++c) {
        if (headings[c].compare(KeyFieldName, Qt::CaseInsensitive) == 0) {
            KeyGridColumn = c;
            break;
        }
    }
    // Without a key list there are no keys, so the grid ends up empty.
    const QStringList keys = KeyList ? *KeyList : QStringList();

    // Rows by key: the keys go in statements of a bounded length, and the rows come back in the
    // order of the key list, whatever order the statements return them in. Each statement's rows
    // are put in the order of its own keys, so the lookup stays as small as one statement.
    const int cells = std::max(0, static_cast<int>(headings.size()) - 1);
    ListRows rows(cells);
    ListRows strays(cells);  // rows whose key is not among their statement's keys
    ListRows fetched(cells);
    QHash<QString, int> placeOfKey;
    std::vector<std::pair<int, int>> placed;  // (place of the row's key, row in fetched)
    QString text;
    std::vector<int> ends(static_cast<size_t>(cells));
    // Each pass sends at most kListKeysPerStatement keys. For example, with N keys per statement,
    // 2N+1 keys take three statements.
    for (qsizetype start = 0; start < keys.size(); start += kListKeysPerStatement) {
        const QStringList chunk = keys.mid(start, kListKeysPerStatement);
        Query_Select.sql().clear();
        Query_Select.sql() << ListSelectLines(ListTable, KeyFieldName, KeyListText(chunk), state_.UseSortOrder,
                                              state_.OrderBy);
        Query_Select.open();
        // Each heading takes the field of its own name, so pictures among the fields leave no gap.
        std::vector<int> fieldOf(static_cast<size_t>(headings.size()), -1);
        int keyField = -1;
        for (int i = 0; i < Query_Select.fieldCount(); ++i) {
            const QString name = Query_Select.fields(i).fieldName();
            for (int c = 1; c < headings.size(); ++c)
                if (fieldOf[static_cast<size_t>(c)] < 0 && headings[c].compare(name, Qt::CaseInsensitive) == 0)
                    fieldOf[static_cast<size_t>(c)] = i;
            // The first field with the key's name supplies the key used to place each row.
            if (keyField < 0 && name.compare(KeyFieldName, Qt::CaseInsensitive) == 0)
                keyField = i;
        }
        placeOfKey.clear();
        // Backwards, so a key named twice keeps its first place.
        for (int i = int(chunk.size()) - 1; i >= 0; --i)
            placeOfKey.insert(chunk[i], i);
        fetched = ListRows(cells);
        placed.clear();
        while (!Query_Select.eof()) {
            text.resize(0);
            for (int c = 1; c < headings.size(); ++c) {
                const int f = fieldOf[static_cast<size_t>(c)];
                if (f >= 0)
                    Query_Select.fields(f).appendText(text);
                ends[static_cast<size_t>(c - 1)] = static_cast<int>(text.size());
            }
            // A row with no key field, or whose key text matches none of its statement's keys,
            // cannot be placed and is kept as a stray.
            const auto place =
                keyField < 0 ? placeOfKey.cend() : placeOfKey.constFind(Query_Select.fields(keyField).asString());
            if (place == placeOfKey.cend()) {
                strays.addRow(text, ends.data());
            } else {
                placed.emplace_back(place.value(), static_cast<int>(fetched.size()));
                fetched.addRow(text, ends.data());
            }
            Query_Select.next();
        }
        Query_Select.close();
        // Rows of one key keep the order the statement gave them.
        std::stable_sort(placed.begin(), placed.end(),
                         [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; });
        // Example: the chunk keys are {b,a} and the statement returns a then b. placed is
        // (1,0),(0,1), which sorts to (0,1),(1,0), so rows get b then a.
        for (const auto& [place, row] : placed)
            rows.take(fetched, static_cast<size_t>(row));
    }
    // Strays from all statements come after every placed row, in the order they were fetched.
    for (size_t r = 0; r < strays.size(); ++r)
        rows.take(strays, r);
    model_.setRows(std::move(rows));
    // The last row starts as the current one.
    if (model_.rowCount() > 0)
        ui_->StringGrid->setCurrentIndex(model_.index(model_.rowCount() - 1, 0));
}

void TForm_List::SortGridByColumn(int column)
{
    // Column 0 holds row numbers and is not sorted. Fewer than two rows need no sorting.
    if (column <= 0 || column >= model_.columnCount() || model_.rowCount() < 2)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor however the function leaves, including by an exception.
    struct RestoreCursor {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    std::vector<QStringView> texts;
    texts.reserve(static_cast<size_t>(model_.rowCount()));
    // The views point into the model's texts, so the whole order is worked out before reorder
    // moves those texts.
    for (int r = 0; r < model_.rowCount(); ++r)
        texts.push_back(model_.fieldCell(r, column));
    // The direction comes from the popup's check marks; ascending unless Descending1 is checked.
    model_.reorder(sortedViewOrder(texts, !ui_->Descending1->isChecked()));
    ui_->StringGrid->setCurrentIndex(model_.index(0, 0));
}

void TForm_List::RenumberRows() { model_.renumber(); }

// Rewrites the key list in the grid's order. For example, {3, NULL entry, 1} with the grid showing
// 1 then 3 becomes {1, 3, NULL entry}.
void TForm_List::afterMouseRelease()
{
    RenumberRows();
    // Without the key among the columns the grid cannot say which records it shows.
    if (!KeyList || KeyGridColumn < 0)
        return;
    // The records the grid cannot list (their key is NULL) stay found, after those it lists.
    QStringList unlisted;
    for (const QString& key : *KeyList)
        if (IsNullKeyEntry(key))
            unlisted << key;
    KeyList->clear();
    for (int r = 0; r < model_.rowCount(); ++r)
        *KeyList << model_.cell(r, KeyGridColumn);
    *KeyList << unlisted;
}

void TForm_List::setFixedColumns(int count) { fixed_->setCount(count); }

// A double-click closes the window as accepted, and done takes the current row as the choice.
void TForm_List::StringGridDblClick() { ui_->BitBtn_Close->click(); }

void TForm_List::Ascending1Click()
{
    // The two actions are kept exclusive by hand: checking one unchecks the other.
    ui_->Ascending1->setChecked(true);
    ui_->Descending1->setChecked(false);
}

void TForm_List::Descending1Click()
{
    ui_->Descending1->setChecked(true);
    ui_->Ascending1->setChecked(false);
}

void TForm_List::BitBtn_CloseClick() { done(QDialog::Accepted); }

void TForm_List::Button_RemoveClick()
{
    // Only the current row is removed; nothing happens when there is none.
    const int row = ui_->StringGrid->currentIndex().row();
    if (row < 0)
        return;
    if (platform::modal::messageBox(this, QMessageBox::Question, QApplication::applicationName(),
                                    QStringLiteral("Are you sure you want to remove the selected rows from your query list?"),
                                    QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // Drops the first key in the list equal to the row's key cell.
    if (KeyList && KeyGridColumn >= 0)
        KeyList->removeOne(model_.cell(row, KeyGridColumn));
    model_.removeRow(row);
    RenumberRows();
}

void TForm_List::done(int result)
{
    // The record picked is found in the key list by its key, so a record that the grid could
    // not show never shifts the choice; without the key column the row's place counts.
    const int row = ui_->StringGrid->currentIndex().row();
    ChosenIndex = row;
    if (KeyList && KeyGridColumn >= 0 && row >= 0) {
        // Example: the key list is {NULL entry, a, b} and the grid shows a then b. Picking row 1
        // (b) finds b at place 2 in the list, not 1.
        const qsizetype at = KeyList->indexOf(model_.cell(row, KeyGridColumn));
        if (at >= 0)
            ChosenIndex = static_cast<int>(at);
    }
    QDialog::done(result);
}

// ---------------------------------------------------------------------------------------------
// The View menu's command

void MenuItem_ListViewClick(TForm_Main& form)
{
    MainState& s = form.state();
    Ui::TForm_Main& ui = form.ui();
    // The column widths below read each edit's maxLengthLimit, so those limits are restored first
    // and cleared again after the window closes.
    RestoreMaxLengths(s, ui);

    {
        // The window lives only in this block, so it is gone before the limits are cleared and the
        // page moves.
        TForm_List list(s, form.Database.databaseName(), &form);
        list.ListTable = s.CurrentTable;
        list.KeyFieldName = !s.KeyColumn.isEmpty() ? s.KeyColumn : s.UniqueColumn;
        // The window changes the state's own key list, so sorts and removals carry over to the
        // record list.
        list.KeyList = &s.RecordKeys;
        list.ChosenIndex = s.RecordIndex;

        const bool oracle = s.CurrentDatabase && s.CurrentDatabase->DBType == QLatin1String("ORACLE");
        QStringList headings{QStringLiteral("Row")};
        bool fixedColumns = false;
        std::vector<int> widths{30};
        for (QWidget* w : PageControls(ui)) {
            if (auto* edit = qobject_cast<TBVMaskEdit*>(w)) {
                fixedColumns = true;
                headings << edit->FieldName;
                // A limit of 10 gives 81 pixels. A limit of 5 gives 41, which is raised to the
                // floor of 50. With no limit the width is 96, or 144 for an Oracle rowid.
                int width = edit->maxLengthLimit() != 0 ? edit->maxLengthLimit() * 8 + 1
                            : (edit->FieldName == QLatin1String("rowid") && oracle) ? 144
                                                                                   : 96;
                widths.push_back(std::max(width, 50));
            } else if (auto* memo = qobject_cast<TBVMemo*>(w)) {
                headings << memo->FieldName;
                widths.push_back(120);
            }
        }
        list.grid().setHeadings(headings);
        for (size_t c = 0; c < widths.size(); ++c)
            list.ui()->StringGrid->setColumnWidth(static_cast<int>(c), widths[c]);
        // The row number and the first field stay in place while the grid scrolls sideways.
        if (fixedColumns)
            list.setFixedColumns(2);

        platform::modal::execWindow(list);
        // done always sets ChosenIndex from the current row, whether the window was accepted or
        // not.
        s.RecordIndex = list.ChosenIndex;
    }
    ClearMaxLengths(ui);
    TablePageEnv env = form.tablePageEnv();
    BitBtn_FirstClick(env, ui.BitBtn_Cancel);
}
