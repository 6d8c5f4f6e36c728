// The main window over real tables: the list, the pages, the keys, the filters, the search
// dialog and the company actions, driven as a user would.

#include "core/register/registerfixture.h"

#include "database/rules/recordrules.h"
#include "environment/environment.h"
#include "foundation/textfile.h"
#include "register/tfirmadialog.h"
#include "settings/settings.h"
#include "support/gui/modalhelper.h"
#include "widgets/datagrid.h"
#include "widgets/datalineedit.h"
#include "widgets/datanavigator.h"
#include "widgets/datatablemodel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace cd = orvika::core::database;
namespace cs = orvika::core::settings;
using orvika::core::storage::Table;
using orvika::gui::register_::TFirmadialog;
using orvika::gui::widgets::DataGrid;

namespace {

// Drives the main window through keys, clicks and menu actions and then looks at both sides: the
// tables underneath and the widgets showing them. SetUp stores three companies and leaves Alfa
// current; each test may add data, install the record rules or close the tables before it calls
// open(). Dialogs are answered by m_ui or WhenModal, which must be prepared before the key or
// click that brings the question up, because that call does not return until the dialog is done.
class FirmaWindowTest : public orvika::test::RegisterTest {
protected:
    void SetUp() override {
        // The names of the company kinds, from which the window takes its captions; they must be
        // stored before it is built.
        cs::WriteString("FirmaDef1", "Kunde");
        cs::WriteString("FirmaDef2", "Leverandør");
        cs::WriteString("FirmaDef3", "Utstyrsleverandør");
        cs::WriteString("FirmaDef4", "Bransje");
        RegisterTest::SetUp();
        // The flags are spread so that each list style occurs: Alfa is both regular and with
        // credit limit, Beta only regular, Gamma only with credit limit. Alfa and Gamma share an
        // industry, and Gamma is customer and supplier at once, which the search and filter tests
        // need.
        addCompany({{"Navn", "Alfa Bygg"},
                    {"Nr", 12001},
                    {"Kunde", true},
                    {"Fastkunde", true},
                    {"Kreditt", true},
                    {"Kontakt", "Per Hansen"},
                    {"Telefon", "70012345"},
                    {"Http", "www.alfa.no"},
                    {"Bransje", "Bygg"}});
        addCompany({{"Navn", "Beta Rør"},
                    {"Nr", 20001},
                    {"Leverandor", true},
                    {"Fastkunde", true},
                    {"Bransje", "VVS"}});
        addCompany({{"Navn", "Gamma"},
                    {"Nr", 12002},
                    {"Kunde", true},
                    {"Leverandor", true},
                    {"Kreditt", true},
                    {"Bransje", "Bygg"},
                    {"E_Mail", "post@gamma.no"}});
        firma().first();
    }
    void TearDown() override {
        // The window goes while the tables it shows still exist.
        m_window.reset();
        // One test destroys the data module itself, so it may already be gone here.
        if (m_dm)
            m_dm->closeAll();
        cd::RemoveRecordRules();
        RegisterTest::TearDown();
    }

    TFirmadialog& open() {
        m_window = std::make_unique<TFirmadialog>();
        m_window->setDataModule(m_dm.get());
        m_window->show();
        m_window->activateWindow();
        // Waits for activation and not just exposure: without an active window there is no focus
        // widget, and key() depends on one.
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        return *m_window;
    }
    // A missing widget is reported by its name, but null is still returned.
    template <typename T> T* child(const char* name) {
        T* w = m_window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The text must match exactly, '&' marks and inner blanks included; the first match is
    // returned.
    QAction* action(const QString& text) {
        for (QAction* a : m_window->findChildren<QAction*>())
            if (a->text() == text)
                return a;
        ADD_FAILURE() << "no action " << text.toStdString();
        return nullptr;
    }
    DataGrid* grid() { return child<DataGrid>("FirmaGrid"); }
    // Read from the grid's model in row order, so filter and sorting show up in the result.
    QStringList listed() {
        QStringList names;
        auto* m = grid()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            names << m->index(r, 0).data().toString();
        return names;
    }
    QTabWidget* pages() { return child<QTabWidget>("PageControl"); }
    // Keys go to the focused widget, as from a keyboard, so a test also covers shortcuts that
    // compete with an edit's own keys.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target =
            QApplication::focusWidget() ? QApplication::focusWidget() : m_window.get();
        QTest::keyClick(target, Qt::Key(k), mods);
    }
    // Emits the signal without opening the menu: the window brings its items up to date, and no
    // popup is left to block the test.
    void showMenu(const char* title) {
        for (QAction* a : m_window->menuBar()->actions())
            if (a->text() == QString::fromUtf8(title))
                emit a->menu()->aboutToShow();
    }

    std::unique_ptr<TFirmadialog> m_window;
};

TEST_F(FirmaWindowTest, OpensWithTheListInNameOrderStyledAndTheFocusInQuickSearch) {
    TFirmadialog& w = open();
    EXPECT_EQ(w.windowTitle(), "Firmaer");
    EXPECT_EQ(listed(), (QStringList{"Alfa Bygg", "Beta Rør", "Gamma"}));
    auto* m = grid()->model();
    // Regular customer: bold; credit limit: red; both: both.
    EXPECT_TRUE(m->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(m->index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_TRUE(m->index(1, 0).data(Qt::FontRole).value<QFont>().bold());
    // No colour at all, rather than black, so the view keeps its own text colour.
    EXPECT_FALSE(m->index(1, 0).data(Qt::ForegroundRole).isValid());
    EXPECT_FALSE(m->index(2, 0).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(m->index(2, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));

    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>("SpeedEdit"));
    auto* box = child<QComboBox>("SortBox");
    ASSERT_EQ(box->count(), 10);
    // The first two kind names from SetUp, joined.
    EXPECT_EQ(box->itemText(4), "Kunde og Leverandør");
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(pages()->tabText(TFirmadialog::KundePage), "Kunde");
    EXPECT_EQ(child<QCheckBox>("Fastkunde")->text(), "Fast Kunde");
    EXPECT_EQ(child<QLabel>("BransjeLabel")->text(), "Bransje");
    EXPECT_EQ(child<QLineEdit>("Navn")->text(), "Alfa Bygg");
    EXPECT_EQ(child<QLabel>("KontaktFirma")->text(), "Alfa Bygg");
}

TEST_F(FirmaWindowTest, NewCustomerWithF4TypedSavedWithF3EditedWithF2DeletedWithCtrlDel) {
    cd::InstallRecordRules(*m_dm);
    TFirmadialog& w = open();
    Q_UNUSED(w);
    // Queued first, because F4 asks for the kind before it returns.
    m_ui.answerCompanyKind(true);
    key(Qt::Key_F4);
    // The rules save the numbered record at once and keep it in editing.
    EXPECT_NE(firma().state(), Table::State::Browse);
    // The next after Gamma's 12002; Beta's 20001 belongs to the suppliers' series and does not
    // count.
    EXPECT_EQ(firma().field("Nr").asInteger(), 12003);
    EXPECT_TRUE(firma().field("Kunde").asBoolean());
    EXPECT_EQ(pages()->currentIndex(), TFirmadialog::NavnPage);
    // Fatal, since the typing below goes to whatever has the focus.
    ASSERT_EQ(QApplication::focusWidget(), child<QLineEdit>("Navn"));
    QTest::keyClicks(QApplication::focusWidget(), "Delta AS");
    key(Qt::Key_F3);
    EXPECT_EQ(firma().state(), Table::State::Browse);
    EXPECT_EQ(listed(), (QStringList{"Alfa Bygg", "Beta Rør", "Delta AS", "Gamma"}));
    // The new name sorts between Beta and Gamma, and the marked row moves there with it.
    EXPECT_EQ(grid()->currentIndex().row(), 2);

    key(Qt::Key_F2);
    EXPECT_EQ(firma().state(), Table::State::Edit);
    // Saving without a change must leave editing as well.
    key(Qt::Key_F3);
    EXPECT_EQ(firma().state(), Table::State::Browse);

    // Ctrl+Del is the company's, even in an edit that deletes words with it.
    child<QLineEdit>("SpeedEdit")->setFocus();
    m_ui.answerYes();
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(m_ui.shown.last().endsWith("vil du slette Delta AS ?"));
    EXPECT_EQ(listed(), (QStringList{"Alfa Bygg", "Beta Rør", "Gamma"}));
}

// The list's highlighted row is the current record: one row, the same record, and no row
// that is not a record. Returns a description for the failure message.
::testing::AssertionResult SelectionIsCurrent(DataGrid* g, Table& t) {
    // Valid for grids whose model is a DataTableModel; rowId() and rowValue() are not part of Qt's
    // model interface.
    auto* m = static_cast<orvika::gui::widgets::DataTableModel*>(g->model());
    // During an insert the model has one row more than the table has records: three records show
    // as four rows, the last with row id 0.
    const int newRows = t.state() == Table::State::Insert ? 1 : 0;
    for (int r = 0; r < m->rowCount() - newRows; ++r)
        if (m->rowId(r) == 0)
            return ::testing::AssertionFailure()
                   << "row " << r << " of " << m->rowCount() << " is no record";
    if (m->rowCount() != t.recordCount() + newRows)
        return ::testing::AssertionFailure()
               << m->rowCount() << " rows for " << t.recordCount() << " records";
    // Selection and current index are separate in Qt, so both are compared with the table further
    // down.
    const QModelIndexList rows = g->selectionModel()->selectedRows();
    const bool inserting = t.state() == Table::State::Insert;
    if (inserting) {
        // The new record's own row, the last, is the marked one.
        const int last = m->rowCount() - 1;
        if (rows.size() != 1 || rows.first().row() != last || m->rowId(last) != 0)
            return ::testing::AssertionFailure() << "the new record's row is not the marked one";
        return ::testing::AssertionSuccess();
    }
    // With no record there must be no mark either.
    if (t.isEmpty())
        return rows.isEmpty() ? ::testing::AssertionSuccess()
                              : ::testing::AssertionFailure() << "marked in empty";
    if (rows.size() != 1)
        return ::testing::AssertionFailure() << rows.size() << " rows marked";
    // Compared by row id and not by name, since two companies could have the same name.
    if (m->rowId(rows.first().row()) != t.bookmark().rowid ||
        g->currentIndex().row() != rows.first().row())
        return ::testing::AssertionFailure()
               << "row " << rows.first().row() << " ("
               << m->rowValue(rows.first().row(), "Navn").toString().toStdString()
               << ") marked, current is " << t.field("Navn").asString().toStdString();
    return ::testing::AssertionSuccess();
}

TEST_F(FirmaWindowTest, HighlightedRowIsTheCurrentCompanyAfterEveryChange) {
    cd::InstallRecordRules(*m_dm);
    // The companies from SetUp are removed, so the first step really inserts into an empty list.
    firma().emptyTable();
    open();
    auto* navn = child<QLineEdit>("Navn");
    // Inserts through the keyboard and checks the mark in the middle as well, before the name is
    // typed. Events are processed after each part so that delayed updates reach the grid before it
    // is compared.
    auto insert = [&](const char* name, bool customer) {
        m_ui.answerCompanyKind(customer);
        key(Qt::Key_F4);
        QApplication::processEvents();
        EXPECT_TRUE(SelectionIsCurrent(grid(), firma())) << "after F4 for " << name;
        QTest::keyClicks(navn, QString::fromUtf8(name));
        QApplication::processEvents();
        key(Qt::Key_F3);
        QApplication::processEvents();
        EXPECT_EQ(current("Navn"), QString::fromUtf8(name));
    };
    struct Step {
        const char* what;
        std::function<void()> run;
    };
    // The steps share one register and build on each other, so their order matters. The six
    // inserts give Aaa Først, Alfa Bygg, Beta Ny, Beta Rør, Gamma and Zeta Sist; after the rename
    // and the three deletions Beta Ny, Gamma and Zeta Sist are left for the filter steps.
    const std::vector<Step> steps = {
        {"insert into the empty list", [&] { insert("Gamma", true); }},
        {"insert after it", [&] { insert("Beta Rør", false); }},
        {"insert before them", [&] { insert("Alfa Bygg", true); }},
        {"insert at the top", [&] { insert("Aaa Først", true); }},
        {"insert in the middle", [&] { insert("Beta Ny", false); }},
        {"insert at the end", [&] { insert("Zeta Sist", true); }},
        {"save the top one again",
         [&] {
             gotoCompany("Aaa Først");
             key(Qt::Key_F2);
             QTest::keyClicks(navn, "x");
             key(Qt::Key_F3);
         }},
        {"rename the top one to the end",
         [&] {
             // The name as the step before left it, with its added x.
             gotoCompany("Aaa Førstx");
             key(Qt::Key_F2);
             // Selected first so that the typing replaces the name; the record then has to travel
             // from the first row to the last.
             navn->selectAll();
             QTest::keyClicks(navn, "Øst");
             key(Qt::Key_F3);
         }},
        {"cancel an edit",
         [&] {
             gotoCompany("Beta Ny");
             key(Qt::Key_F2);
             QTest::keyClicks(navn, "y");
             // Cancelled on the table, not through a key: the window has to notice by itself.
             firma().cancel();
         }},
        {"cancel an insert",
         [&] {
             m_ui.answerCompanyKind(true);
             key(Qt::Key_F4);
             // The new row disappears, and the mark has to find its way back to a real record.
             firma().cancel();
         }},
        {"delete in the middle",
         [&] {
             gotoCompany("Beta Rør");
             m_ui.answerYes();
             key(Qt::Key_Delete, Qt::ControlModifier);
         }},
        {"delete at the end",
         [&] {
             // With the last row gone the mark has to move up; after the rename this row is Øst.
             firma().last();
             m_ui.answerYes();
             key(Qt::Key_Delete, Qt::ControlModifier);
         }},
        {"delete at the top",
         [&] {
             firma().first();
             m_ui.answerYes();
             key(Qt::Key_Delete, Qt::ControlModifier);
         }},
        {"filter customers", [&] { emit child<QComboBox>("SortBox")->activated(1); }},
        {"insert under the filter", [&] { insert("Kappa", true); }},
        {"save under the filter",
         [&] {
             // The longer name is saved while only customers are listed, so the mark must survive
             // the save and the filter together.
             gotoCompany("Gamma");
             key(Qt::Key_F2);
             QTest::keyClicks(navn, " AS");
             key(Qt::Key_F3);
         }},
        {"delete under the filter",
         [&] {
             firma().first();
             m_ui.answerYes();
             key(Qt::Key_Delete, Qt::ControlModifier);
         }},
    };
    // The description goes into the message, as all the steps fail on the same line.
    for (const Step& s : steps) {
        s.run();
        QApplication::processEvents();
        EXPECT_TRUE(SelectionIsCurrent(grid(), firma())) << "after: " << s.what;
    }
}

TEST_F(FirmaWindowTest, F7SearchesWithTheDialogAltF7FindsTheNextAndCancelKeepsTheText) {
    TFirmadialog& w = open();
    // Set up before F7, because the key press does not return until the dialog has closed.
    orvika::test::WhenModal([](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), "Let etter .....");
        auto* edit = d->findChild<QLineEdit*>("LetEdit");
        QTest::keyClicks(edit, "bygg");
        // The edit turns the text into capitals as it is typed, while the hit "Bygg" is in mixed
        // case: the search ignores case.
        EXPECT_EQ(edit->text(), "BYGG");
        d->findChild<QPushButton*>("FinnForste")->click();
    });
    key(Qt::Key_F7);
    EXPECT_EQ(w.searchText(), "BYGG");
    EXPECT_EQ(current("Navn"), "Alfa Bygg");

    // The industry of Gamma is "Bygg" too.
    key(Qt::Key_F7, Qt::AltModifier);
    EXPECT_EQ(current("Navn"), "Gamma");
    // Gamma is the last company: the search stays there without a word.
    key(Qt::Key_F7, Qt::AltModifier);
    EXPECT_TRUE(m_ui.shown.isEmpty());
    EXPECT_EQ(current("Navn"), "Gamma");
    gotoCompany("Beta Rør");
    // Emptied so that the checks below see just the messages of the second search.
    m_ui.shown.clear();
    child<QLineEdit>("SpeedEdit")->setFocus();

    orvika::test::WhenModal([](QWidget* d) {
        auto* edit = d->findChild<QLineEdit*>("LetEdit");
        // The dialog opens with the text of the last search.
        EXPECT_EQ(edit->text(), "BYGG");
        edit->clear();
        QTest::keyClicks(edit, "rør");
        d->findChild<QPushButton*>("Avbryt")->click();
    });
    key(Qt::Key_F7);
    // Cancel keeps the new text for Alt+F7, but the current company does not move.
    EXPECT_EQ(w.searchText(), "RØR");
    EXPECT_EQ(current("Navn"), "Beta Rør");
    EXPECT_TRUE(m_ui.shown.isEmpty());
    // Nothing after Beta Rør holds "RØR": to the end, the message, then the first company.
    key(Qt::Key_F7, Qt::AltModifier);
    // Recorded as title and text with '|' between them.
    EXPECT_EQ(m_ui.shown, QStringList{"Let|Finner ikke noe likt"});
    EXPECT_EQ(current("Navn"), "Alfa Bygg");
    showMenu("&Let");
    EXPECT_TRUE(action("Finn neste     Alt+F7")->isEnabled());
}

TEST_F(FirmaWindowTest, FiltersFromTheBoxAndTheMenu) {
    TFirmadialog& w = open();
    auto* box = child<QComboBox>("SortBox");
    // Emitted by hand: setting the index from code does not send activated(), which Qt reserves
    // for a choice by the user.
    emit box->activated(4);
    // Entry 4 wants both kinds at once, and Gamma alone has both.
    EXPECT_EQ(listed(), QStringList{"Gamma"});
    EXPECT_EQ(QApplication::focusWidget(), grid());
    // The box does not move the menu's check mark.
    EXPECT_TRUE(action("&Alle")->isChecked());

    action("Leverandør")->trigger();
    EXPECT_EQ(listed(), (QStringList{"Beta Rør", "Gamma"}));
    // The other way round it does work: a choice in the menu moves the box.
    EXPECT_EQ(box->currentIndex(), 2);
    EXPECT_EQ(w.selection(), 2);
    EXPECT_TRUE(action("Leverandør")->isChecked());

    // The industry of the company selected when choosing.
    action("&Alle")->trigger();
    // Beta has to be current before the filter is chosen, since its industry, VVS, becomes the
    // condition; from Alfa it would have been Bygg, with two hits.
    gotoCompany("Beta Rør");
    action("Bransje")->trigger();
    EXPECT_EQ(listed(), QStringList{"Beta Rør"});
    action("&Alle")->trigger();
    EXPECT_EQ(listed().size(), 3);
    EXPECT_EQ(box->currentIndex(), 0);
}

TEST_F(FirmaWindowTest, EnterAndDoubleClickSwitchBetweenTheNameAndKindPages) {
    open();
    grid()->setFocus();
    key(Qt::Key_Return);
    // The kind of the current company decides the page: Alfa is a customer, while Beta further
    // down leads to the supplier page.
    EXPECT_EQ(pages()->currentIndex(), TFirmadialog::KundePage);
    key(Qt::Key_Return);
    EXPECT_EQ(pages()->currentIndex(), TFirmadialog::NavnPage);

    // visualRect() counts from the viewport, so the clicks are sent to the viewport and not to the
    // grid.
    const QRect second = grid()->visualRect(grid()->model()->index(1, 0));
    // A single click selects the company and leaves the page alone; the double-click after it
    // switches.
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(current("Navn"), "Beta Rør");
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(pages()->currentIndex(), TFirmadialog::LeverandorPage);
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(pages()->currentIndex(), TFirmadialog::NavnPage);
}

TEST_F(FirmaWindowTest, ListShowsOnOtherPagesOnlyWhenAlwaysShown) {
    TFirmadialog& w = open();
    auto* list = child<QWidget>("VenstrePanel");
    pages()->setCurrentIndex(TFirmadialog::NotatPage);
    // Always showing the list is the starting state; the action below switches it off.
    EXPECT_TRUE(list->isVisible());
    action("Vis alltid firmalisten")->trigger();
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(child<QWidget>("EgenPanel")->isVisible());
    pages()->setCurrentIndex(TFirmadialog::NavnPage);
    // The name page shows the list whatever the setting says.
    EXPECT_TRUE(list->isVisible());
    pages()->setCurrentIndex(TFirmadialog::KontaktPage);
    EXPECT_FALSE(list->isVisible());
    // The first letter follows the button bar, J while it is shown and N once it is hidden below;
    // the second is N now that the list is no longer always shown.
    EXPECT_EQ(w.WindowStateExtra(), "JN");

    action("Vis navigeringspanel")->trigger();
    EXPECT_FALSE(child<QWidget>("KnappPanel")->isVisible());
    EXPECT_EQ(w.WindowStateExtra(), "NN");
}

TEST_F(FirmaWindowTest, QuickSearchMovesToTheNearestName) {
    open();
    QTest::keyClicks(child<QLineEdit>("SpeedEdit"), "be");
    EXPECT_EQ(current("Navn"), "Beta Rør");
    EXPECT_EQ(grid()->currentIndex().row(), 1);
    // The edit now holds "bez". No name begins with that, so the search lands on the next one in
    // order.
    QTest::keyClicks(child<QLineEdit>("SpeedEdit"), "z");
    EXPECT_EQ(current("Navn"), "Gamma");
}

TEST_F(FirmaWindowTest, PostingsPageBalanceAndPayment) {
    cs::WriteString("PosteringKontoBank", "1920");
    addPosting(12001, 0, 1000);
    addPosting(12001, 5, 600);
    addPosting(12001, 0, 250);
    // Another company's posting, which must stay out of Alfa's rows and sums.
    addPosting(20001, 0, 5);
    open();
    gotoCompany("Alfa Bygg");
    pages()->setCurrentIndex(TFirmadialog::KontobokPage);
    EXPECT_EQ(poster().filterText(), "NR=12001");
    EXPECT_EQ(child<DataGrid>("PosteringGrid")->model()->rowCount(), 3);

    child<QToolButton>("SaldoButton")->click();
    // Type 5 counts for the company and type 0 against it: 600 - (1000 + 250) gives -650. The
    // turnover is the 600 alone.
    EXPECT_DOUBLE_EQ(firma().field("Saldo").asFloat(), -650);
    EXPECT_DOUBLE_EQ(firma().field("Omsetning").asFloat(), 600);
    EXPECT_FALSE(child<QLineEdit>("Saldo")->text().isEmpty());

    // Moving to another company on this page selects its postings.
    gotoCompany("Beta Rør");
    EXPECT_EQ(poster().filterText(), "NR=20001");
    EXPECT_EQ(child<DataGrid>("PosteringGrid")->model()->rowCount(), 1);

    // The item's state is worked out when the menu is about to show, so the signal is needed
    // before each check.
    showMenu("R&egnskap");
    QAction* pay = action("Registrer innbetaling");
    EXPECT_TRUE(pay->isEnabled());
    pay->trigger();
    EXPECT_EQ(child<DataGrid>("PosteringGrid")->model()->rowCount(), 2);
    // The payment is a new type 5 posting and is the current one, on top of the one Beta had.
    EXPECT_DOUBLE_EQ(poster().field("POSTTYPE").asFloat(), 5);
    showMenu("R&egnskap");
    // The payment just added is still there when the menu is shown again, and a second one cannot
    // be started on top of it.
    EXPECT_FALSE(pay->isEnabled());
    pages()->setCurrentIndex(TFirmadialog::NavnPage);
    showMenu("R&egnskap");
    EXPECT_FALSE(pay->isEnabled());
}

TEST_F(FirmaWindowTest, PostingsAreEnteredOnTheLedgerPage) {
    // The posting rule writes the company; the page re-selects the postings when the company
    // changes: neither may set the other off again.
    cd::InstallRecordRules(*m_dm);
    open();
    gotoCompany("Beta Rør");
    pages()->setCurrentIndex(TFirmadialog::KontobokPage);
    auto* nav = child<orvika::gui::widgets::DataNavigator>("PosteringNavigator");
    nav->click(orvika::gui::widgets::DataNavigator::Insert);
    QApplication::processEvents();
    // Fatal, because the fields below can be written only while a record is being edited.
    ASSERT_NE(poster().state(), Table::State::Browse);
    // Typed into this company's ledger, it is this company's posting.
    EXPECT_DOUBLE_EQ(poster().field("NR").asFloat(), 20001);
    // Written straight to the table; the test is about the saving, not about typing into the grid.
    poster().field("POSTSUM").setAsFloat(125);
    poster().field("KONTOINN").setAsFloat(1920);
    poster().field("KONTOUT").setAsFloat(3000);
    nav->click(orvika::gui::widgets::DataNavigator::Post);
    QApplication::processEvents();
    EXPECT_EQ(poster().state(), Table::State::Browse);
    EXPECT_TRUE(m_ui.errors.isEmpty());
    // The rule's change to the company must not have lost or widened the selection.
    EXPECT_EQ(poster().filterText(), "NR=20001");
    EXPECT_EQ(child<DataGrid>("PosteringGrid")->model()->rowCount(), 1);
    EXPECT_DOUBLE_EQ(poster().field("POSTSUM").asFloat(), 125);
    // The posting rule gave the company its accounts.
    EXPECT_EQ(current("Navn"), "Beta Rør");
    EXPECT_EQ(firma().field("KontoInn").asInteger(), 1920);
    EXPECT_EQ(firma().field("KontoUt").asInteger(), 3000);
    // The rule finished its own write: the company is not left open for editing.
    EXPECT_EQ(firma().state(), Table::State::Browse);
}

TEST_F(FirmaWindowTest, NewContactRowTakesWhatIsTyped) {
    cd::InstallRecordRules(*m_dm);
    // One contact beforehand, so the new row is the second and cannot be mistaken for it.
    add(kontakt(), {{"Nr", 20001}, {"Kontakt", "Ola Berg"}});
    open();
    gotoCompany("Beta Rør");
    pages()->setCurrentIndex(TFirmadialog::KontaktPage);
    auto* contacts = child<DataGrid>("KontaktGrid");
    ASSERT_EQ(contacts->model()->rowCount(), 1);
    child<orvika::gui::widgets::DataNavigator>("KontaktNavigator")
        ->click(orvika::gui::widgets::DataNavigator::Insert);
    QApplication::processEvents();
    ASSERT_EQ(kontakt().state(), Table::State::Insert);
    // The new row is shown, marked, and has the focus.
    EXPECT_EQ(contacts->model()->rowCount(), 2);
    EXPECT_EQ(contacts->currentIndex().row(), 1);
    EXPECT_EQ(QApplication::focusWidget(), contacts);
    // Each key to whatever has the focus then, as the keyboard does.
    for (const QChar ch : QStringLiteral("Kari Li"))
        QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
    // Return closes the cell's editor; the record itself stays unsaved until post() below.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents(); // the editor hands its text over from the event loop
    // No letter ended up in the quick search, which would also have moved the list to another
    // company.
    EXPECT_EQ(child<QLineEdit>("SpeedEdit")->text(), "");
    EXPECT_EQ(current("Navn"), "Beta Rør");
    EXPECT_EQ(kontakt().field("Kontakt").asString(), "Kari Li");
    kontakt().post();
    // Nobody typed the number: the contact got it from the company it was entered under.
    EXPECT_EQ(kontakt().field("Nr").asInteger(), 20001);
    EXPECT_EQ(contacts->model()->rowCount(), 2);
}

TEST_F(FirmaWindowTest, MailToAllLeavesTheListOnItsLastCompany) {
    open();
    struct Case {
        int selection;
        const char* last;
        const char* text;
    };
    // Gamma has the only mail address, so all companies and suppliers give the same link. No
    // company is of the third kind, and the link then has no receiver.
    for (const Case& c : {Case{0, "Gamma", "mailto:post@gamma.no;"},
                          Case{2, "Gamma", "mailto:post@gamma.no;"}, Case{3, "", "mailto:"}}) {
        emit child<QComboBox>("SortBox")->activated(c.selection);
        // Starts at the top, so ending on the last company is the work of the action.
        firma().first();
        m_ui.openedUrls.clear();
        action("Send e-post til &alle")->trigger();
        EXPECT_EQ(m_ui.openedUrls, QList<QUrl>{QUrl(QString::fromLatin1(c.text))}) << c.selection;
        // The third case lists nothing, so there is no current company to compare.
        if (!firma().isEmpty()) {
            EXPECT_EQ(current("Navn"), QString::fromUtf8(c.last)) << c.selection;
            EXPECT_TRUE(SelectionIsCurrent(grid(), firma())) << c.selection;
        }
    }
}

TEST_F(FirmaWindowTest, AnEmptyRegisterSaysHowToBeginOverTheList) {
    firma().emptyTable();
    open();
    DataGrid* g = grid();
    EXPECT_EQ(g->placeholderText(), "Trykk F4 for å registrere et nytt firma");
    EXPECT_EQ(g->model()->rowCount(), 0);
    // Drawn over the list while it is empty, gone once there is a company.
    auto drawn = [&] {
        const QImage with = g->viewport()->grab().toImage();
        const QString text = g->placeholderText();
        g->setPlaceholderText(QString());
        const QImage without = g->viewport()->grab().toImage();
        g->setPlaceholderText(text);
        return with != without;
    };
    EXPECT_TRUE(drawn());
    // Added behind the window's back; the list has to pick it up from the table.
    addCompany({{"Navn", "Alfa Bygg"}, {"Nr", 12001}});
    QApplication::processEvents();
    EXPECT_EQ(g->model()->rowCount(), 1);
    EXPECT_FALSE(drawn());
}

TEST_F(FirmaWindowTest, BalanceListShowsProgressAndEndsOnThePostingsPage) {
    addPosting(12001, 0, 100);
    addPosting(12002, 5, 40);
    open();
    action("Oppdater saldoliste")->trigger();
    // The heading comes first, then the companies in list order, Beta included although it has no
    // postings.
    EXPECT_EQ(m_ui.progressTexts,
              (QStringList{"Oppdaterer saldoliste .....|", "Alfa Bygg", "Beta Rør", "Gamma"}));
    EXPECT_EQ(pages()->currentIndex(), TFirmadialog::KontobokPage);
    gotoCompany("Gamma");
    // One type 5 posting of 40, so the balance is positive.
    EXPECT_DOUBLE_EQ(firma().field("Saldo").asFloat(), 40);
}

TEST_F(FirmaWindowTest, ButtonsFollowTheContentAndHomePageOpensSafely) {
    open();
    auto* home = child<QToolButton>("HomePageButton");
    auto* mail = child<QToolButton>("MailButton");
    // Alfa has a home page but no mail address, and Gamma the reverse, so moving between them
    // turns both buttons.
    EXPECT_TRUE(home->isVisible());
    EXPECT_FALSE(mail->isVisible());
    EXPECT_FALSE(child<QToolButton>("FolderButton")->isVisible());
    home->click();
    EXPECT_EQ(m_ui.openedUrls, QList<QUrl>{QUrl("http://www.alfa.no")});

    gotoCompany("Gamma");
    EXPECT_FALSE(home->isVisible());
    EXPECT_TRUE(mail->isVisible());
    // Typing an address shows the button at once.
    auto* http = child<QLineEdit>("Http");
    pages()->setCurrentIndex(TFirmadialog::NotatPage);
    QTest::keyClicks(http, "javascript:x");
    EXPECT_TRUE(home->isVisible());
    home->click();
    // Still the one address from before: a scheme that is not for web pages is turned away with an
    // error instead of being opened.
    EXPECT_EQ(m_ui.openedUrls.size(), 1);
    EXPECT_TRUE(m_ui.shown.last().startsWith("FEIL|Kan ikke åpne"));
}

TEST_F(FirmaWindowTest, EnteringTelefaxAndTownFillsThemWhileEditing) {
    open();
    gotoCompany("Alfa Bygg");
    child<QLineEdit>("Telefax")->setFocus();
    EXPECT_TRUE(child<QLineEdit>("Telefax")->text().isEmpty()); // browsing: nothing is filled in
    // The fields are filled in on entry, but only while the record is being edited.
    key(Qt::Key_F2);
    child<QLineEdit>("Postnr")->setFocus();
    QTest::keyClicks(child<QLineEdit>("Postnr"), "6065");
    child<QLineEdit>("Telefax")->setFocus();
    // The first four digits of the telephone, 70012345, as a start for the fax number.
    EXPECT_EQ(child<QLineEdit>("Telefax")->text(), "7001");
    child<QLineEdit>("Poststed")->setFocus();
    // Looked up from the postal code 6065 typed above, when the focus enters the field.
    EXPECT_EQ(child<QLineEdit>("Poststed")->text(), "ULSTEINVIK");
    key(Qt::Key_F3);
    // Read from the table, so the filled-in values were saved along with the typed one.
    EXPECT_EQ(current("Telefax"), "7001");
    EXPECT_EQ(current("Poststed"), "ULSTEINVIK");
}

TEST_F(FirmaWindowTest, MouseOverATelephoneShowsItLarge) {
    open();
    auto* big = child<QLabel>("LargePhone");
    QEvent enter(QEvent::Enter);
    // The event is sent straight to the edit, so the test does not depend on where a real pointer
    // is.
    QApplication::sendEvent(child<QLineEdit>("Telefon"), &enter);
    EXPECT_TRUE(big->isVisible());
    // The number is split into groups of four to be easier to read.
    EXPECT_EQ(big->text(), "7001 2345");
    QTest::mouseMove(child<QWidget>("NavnPage"), QPoint(2, 2));
    // Sent as well as the move above, so the page is certain to get a move with no button held.
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(child<QWidget>("NavnPage"), &move);
    EXPECT_FALSE(big->isVisible());
    // An empty number shows nothing.
    QApplication::sendEvent(child<QLineEdit>("Mobil"), &enter);
    EXPECT_FALSE(big->isVisible());
}

TEST_F(FirmaWindowTest, CopyAddressPutsTheLinesOnTheClipboard) {
    open();
    child<QToolButton>("CopyButton")->click();
    // Alfa has no street, postal code or town. The line for the last two still comes out as the
    // blank between them, while the street leaves no line.
    EXPECT_EQ(m_ui.clipboard, "Alfa Bygg\n \nAtt: Per Hansen");
}

TEST_F(FirmaWindowTest, ClosingSwitchesThePostingFilterOffAndLeavesTablesItDidNotOpen) {
    addPosting(12001, 0, 1);
    open();
    pages()->setCurrentIndex(TFirmadialog::KontobokPage);
    EXPECT_TRUE(poster().filtered());
    m_window->close();
    // The tables are shared, so a filter left on would hide postings from their next user.
    EXPECT_FALSE(poster().filtered());
    // The fixture had opened them before the window came, so they are not the window's to close.
    EXPECT_TRUE(firma().active());
}

TEST_F(FirmaWindowTest, OpensTheTablesWhenTheyAreClosedAndClosesThemAgain) {
    // Closed first, so this time the window has to open them and owns the closing too.
    m_dm->closeAll();
    open();
    EXPECT_TRUE(firma().active());
    EXPECT_TRUE(kontakt().active());
    EXPECT_TRUE(poster().active());
    EXPECT_EQ(listed().size(), 3);
    m_window->close();
    EXPECT_FALSE(firma().active());
    EXPECT_FALSE(kontakt().active());
}

TEST_F(FirmaWindowTest, IndustryChoicesFromTheListFileAndTheFaxGatewayButtonBySetting) {
    {
        orvika::core::foundation::TextFileHandle h;
        // Returns 0 on success. Both this and the setting below come before open(), as the window
        // reads them when it is built.
        ASSERT_EQ(
            orvika::core::foundation::CreateNew(h, orvika::core::environment::StandardTextFile()),
            0);
        orvika::core::foundation::WriteLine(h, "Bygg");
        orvika::core::foundation::WriteLine(h, "Elektro og VVS");
        // Closed before the window opens, so the lines are on disk when it reads the list.
        orvika::core::foundation::CloseFile(h);
    }
    cs::WriteString("MailAtFax", "Ja");
    addCompany({{"Navn", "Aaa Fax"}, {"Telefax", "70012399"}});
    open();
    auto* bransje = child<QComboBox>("Bransje");
    QStringList choices;
    for (int i = 0; i < bransje->count(); ++i)
        choices << bransje->itemText(i);
    EXPECT_TRUE(choices.contains("Elektro og VVS"));
    // The button needs both the setting and a fax number; this company has one and Alfa has none.
    gotoCompany("Aaa Fax");
    EXPECT_TRUE(child<QToolButton>("MafButton")->isVisible());
    gotoCompany("Alfa Bygg"); // no telefax
    EXPECT_FALSE(child<QToolButton>("MafButton")->isVisible());

    cs::WriteString("MailAtFax", "Nei");
    // Reads the setting again in the open window. The move to the other company afterwards brings
    // the button up to date.
    m_window->SetupCaptions();
    gotoCompany("Aaa Fax");
    EXPECT_FALSE(child<QToolButton>("MafButton")->isVisible());
}

TEST_F(FirmaWindowTest, CloseTableAndWaitReopensAfterTheMessage) {
    open();
    action("L&ukk tabell og vent")->trigger();
    // The scripted dialog answers at once, so by now the message has been shown and the tables are
    // open again.
    ASSERT_FALSE(m_ui.shown.isEmpty());
    EXPECT_TRUE(m_ui.shown.last().endsWith("Tabellen er stengt til du trykker Ok"));
    EXPECT_TRUE(firma().active());
    // The list has to be filled anew after the reopening, not just the table.
    EXPECT_EQ(listed().size(), 3);
}

TEST_F(FirmaWindowTest, ButtonBarHidesAndTheInnerHeightFollows) {
    TFirmadialog& w = open();
    const int withBar = w.height();
    action("Vis navigeringspanel")->trigger();
    // The window shrinks by the height of the bar, 41 pixels, so the pages keep theirs; showing it
    // again must give back exactly as much.
    EXPECT_EQ(w.height(), withBar - 41);
    action("Vis navigeringspanel")->trigger();
    EXPECT_EQ(w.height(), withBar);
    EXPECT_TRUE(child<QWidget>("KnappPanel")->isVisible());
}

TEST_F(FirmaWindowTest, DataModuleGoingFirstLeavesTheWindowQuiet) {
    open();
    // Destroyed while the window is open. What follows would each use the tables: entering a
    // field, editing, searching and the balance list.
    m_dm.reset();
    child<QLineEdit>("Telefax")->setFocus();
    key(Qt::Key_F2);
    key(Qt::Key_F7, Qt::AltModifier);
    action("Oppdater saldoliste")->trigger();
    // The window has noticed and dropped its pointer, which is what the actions above rely on to
    // do nothing.
    EXPECT_EQ(m_window->dataModule(), nullptr);
    EXPECT_TRUE(m_ui.errors.isEmpty());
}

} // namespace
