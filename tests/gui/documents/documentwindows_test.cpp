// "Dokumenter", "Dokument data" and "Nytt dokument" off screen.

#include "guifixture.h"

#include "documents/documentsactions.h"
#include "documents/inbox.h"
#include "documents/letter.h"
#include "documents/tdokumentdata.h"
#include "documents/tdokumentform.h"
#include "documents/tdokumentformny.h"
#include "documents/templates.h"
#include "environment/environment.h"
#include "foundation/windowplacement.h"
#include "settings/settings.h"
#include "widgets/datagrid.h"
#include "widgets/datalineedit.h"
#include "widgets/datalookupcombobox.h"
#include "widgets/datanavigator.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <sys/stat.h>

namespace cd = orvika::core::documents;
namespace cs = orvika::core::settings;
namespace gd = orvika::gui::documents;
using namespace orvika::test;
using orvika::core::storage::Table;

namespace {

class DocumentWindows : public DocumentWindowTest {
protected:
    Table& docs() { return m_dm->documents(); }
    // Counts by walking the table, so records held back by a filter are left out. The cursor ends
    // past the last record, and a test that needs a current record has to move it again.
    int rows() {
        int n = 0;
        for (docs().first(); !docs().eof(); docs().next())
            ++n;
        return n;
    }
    // 12001 is the company the tests open the list for, so a document is in its filter unless
    // another number is given.
    void addDocument(const QString& path, double nr = 12001) {
        AddRecord(docs(), {{"DOKUMENT", path}, {"NR", nr}, {"TEKST", QStringLiteral("Brev")}});
    }
    // Gives -1 for a field that has no column in the grid, which the tests use to check that one
    // is hidden.
    int column(gd::TDokumentForm& f, const char* field) {
        return f.grid()->dataModel()->columnOf(QString::fromLatin1(field));
    }
    // The handler reads the current cell, so that is set first, in the top row. The column decides
    // what opens: DOKUMENT the file, TEKST the data window. The table must therefore have a
    // visible record.
    void doubleClick(gd::TDokumentForm& f, const char* field) {
        f.grid()->setCurrentIndex(f.grid()->model()->index(0, column(f, field)));
        f.GridDoubleClick();
    }
};

} // namespace

TEST_F(DocumentWindows, ListOfACompanyWithItsInbox) {
    addDocument(QStringLiteral("/d/a.rtf"));
    // Belongs to another company, so the filter has something to keep out. The counts that follow
    // are 1 with the filter, 2 after the inbox is read and 3 with the filter off.
    addDocument(QStringLiteral("/d/annet.rtf"), 12002);
    gd::TDokumentForm form(*m_dm);
    gd::TDokumentForm::PrepareForCompany(form, m_dm->companies());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Dokumenter til 12001 Fjellvind AS"));
    EXPECT_EQ(rows(), 1) << "filtered on the company";
    form.show();
    // Checked after show(), because a child of a hidden window is never visible and the check
    // would pass for the wrong reason.
    EXPECT_FALSE(form.inboxButton()->isVisible());
    EXPECT_EQ(form.inboxButton()->toolTip(),
              QStringLiteral("Hent dokumenter i fra Vindral  Innboks"));
    EXPECT_EQ(column(form, "NR"), -1) << "the company number is hidden";

    QDir().mkpath(QFileInfo(cd::InboxPath()).path());
    QFile inbox(cd::InboxPath());
    ASSERT_TRUE(inbox.open(QIODevice::WriteOnly));
    // The paths stand one to a line between the start and stop marks, with CRLF line ends.
    inbox.write("*START*\r\n/d/fra-innboks.rtf\r\n*STOPP*\r\n");
    // Closed before the button is updated, so the bytes are on disk when the click reads them.
    inbox.close();
    form.UpdateInboxButton();
    EXPECT_TRUE(form.inboxButton()->isVisible());
    // One click reads the inbox, adds the record, removes the file and hides the button again; the
    // checks that follow take these one by one.
    form.inboxButton()->click();
    EXPECT_FALSE(form.inboxButton()->isVisible());
    EXPECT_FALSE(cd::InboxExists());
    EXPECT_EQ(rows(), 2);
    // Both fields have to match in the same record, so a new document without the company's number
    // is not accepted.
    bool found = false;
    for (docs().first(); !docs().eof(); docs().next())
        found = found || (docs().field(QStringLiteral("DOKUMENT")).asString() ==
                              QStringLiteral("/d/fra-innboks.rtf") &&
                          docs().field(QStringLiteral("NR")).asFloat() == 12001.0);
    EXPECT_TRUE(found) << "the new document belongs to the company of the list";

    form.FilterOff();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Dokumentregister"));
    EXPECT_EQ(rows(), 3);
}

TEST_F(DocumentWindows, DoubleClickOpensOnlyWhatIsSafe) {
    const QString doc = write(QStringLiteral("brev.rtf"), "{\\rtf1 x}");
    const QString script = write(QStringLiteral("ondt.sh"), "#!/bin/sh\n");
    ::chmod(QFile::encodeName(script).constData(), 0755);
    // The script is made executable with chmod. The launcher gets no such mode here, and is still
    // expected to bring the question.
    const QString launcher = write(QStringLiteral("lur.desktop"), "[Desktop Entry]\n");
    gd::TDokumentForm form(*m_dm);
    gd::TDokumentForm::PrepareForCompany(form, m_dm->companies());
    form.show();

    struct Case {
        QString path;
        int answers; // questions answered "no"
        bool opened;
        QString shown;
    };
    // An ordinary document opens without a question and a missing one gives a message. A folder
    // does neither. The script and the launcher bring one question each, and with the answer no
    // they stay closed.
    const Case cases[] = {
        {doc, 0, true, {}},
        {m_dir.filePath(QStringLiteral("mangler.rtf")), 0, false,
         QStringLiteral("1|Filen finnes ikke.||")},
        {m_dir.path(), 0, false, {}},
        {script, 1, false, {}},
        {launcher, 1, false, {}},
    };
    for (const Case& c : cases) {
        // The table is emptied for each case because the double click takes the top row, which
        // must be the path of this case.
        docs().emptyTable();
        addDocument(c.path);
        m_ui.shown.clear();
        m_ui.openedUrls.clear();
        for (int i = 0; i < c.answers; ++i)
            m_ui.answerNo();
        doubleClick(form, "DOKUMENT");
        EXPECT_EQ(m_ui.openedUrls.size(), c.opened ? 1 : 0) << c.path.toStdString();
        if (c.opened) {
            EXPECT_EQ(m_ui.openedUrls.front(), QUrl::fromLocalFile(c.path));
        }
        // Only the missing file has its full message listed. The two questions are checked further
        // down by a part of their text, and the folder case leaves the message unchecked.
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(m_ui.shown, QStringList{c.shown});
        }
        if (c.answers) {
            EXPECT_TRUE(!m_ui.shown.isEmpty() &&
                        m_ui.shown.front().contains(QStringLiteral("kan starte et program")))
                << m_ui.shown.join('\n').toStdString();
        }
        EXPECT_TRUE(m_ui.unanswered.isEmpty());
    }
    // Another column opens the data window.
    EXPECT_FALSE(form.dataWindow());
    doubleClick(form, "TEKST");
    ASSERT_TRUE(form.dataWindow());
    EXPECT_EQ(form.dataWindow()->windowTitle(), QStringLiteral("Dokument data"));
    EXPECT_TRUE(form.dataWindow()->isVisible());
}

TEST_F(DocumentWindows, TitleClickOrdersByTheListedFieldsOnly) {
    addDocument(QStringLiteral("/d/b.rtf"));
    gd::TDokumentForm form(*m_dm);
    gd::TDokumentForm::PrepareForCompany(form, m_dm->companies());
    form.show();
    form.TitleClick(column(form, "TEKST"));
    // Compared in upper case, so the spelling of the index name in the table does not matter.
    EXPECT_EQ(docs().indexName().toUpper(), QStringLiteral("TEKST"));
    form.TitleClick(column(form, "DOKUMENT"));
    // A click on a column without an index leaves the order from the previous click. The click on
    // DATO afterwards shows that the list can still be reordered.
    EXPECT_EQ(docs().indexName().toUpper(), QStringLiteral("TEKST")) << "DOKUMENT has no index";
    form.TitleClick(column(form, "DATO"));
    EXPECT_EQ(docs().indexName().toUpper(), QStringLiteral("DATO"));
}

TEST_F(DocumentWindows, CtrlEnterAndInsertOpenTheDataWindow) {
    addDocument(QStringLiteral("/d/b.rtf"));
    gd::TDokumentForm form(*m_dm);
    gd::TDokumentForm::PrepareForCompany(form, m_dm->companies());
    form.show();
    QTest::keyClick(form.grid(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(form.dataWindow());
    form.dataWindow()->close();
    // Lets the work queued by the close run, so that dataWindow() is null when it is checked and
    // the Insert that follows has to open a new window.
    QApplication::processEvents();
    EXPECT_FALSE(form.dataWindow());
    form.navigator()->click(orvika::gui::widgets::DataNavigator::Insert);
    ASSERT_TRUE(form.dataWindow());
    EXPECT_EQ(docs().state(), Table::State::Insert);
    // The new record already has the number of the company the list is filtered on, so it will not
    // vanish from the list when posted.
    EXPECT_EQ(docs().field(QStringLiteral("NR")).asFloat(), 12001.0);
    // The inserted record was never posted, so it is dropped before the windows and the table go
    // away.
    docs().cancel();
}

TEST_F(DocumentWindows, DataTilesTheTwoWindowsOnTheScreen) {
    gd::TDokumentForm form(*m_dm);
    form.show();
    // Frame sizes are settled first when the window is on the screen, so both windows are waited
    // for before their geometry is read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.findChild<QPushButton*>(QStringLiteral("DataButton"))->click();
    ASSERT_TRUE(form.dataWindow());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.dataWindow()));
    QApplication::processEvents();
    const QRect area = orvika::gui::foundation::AvailableArea(&form);
    const QRect list = form.frameGeometry();
    const QRect data = form.dataWindow()->frameGeometry();
    // The list across the top, the data window right below it in the bottom right corner.
    EXPECT_EQ(list.topLeft(), area.topLeft());
    EXPECT_EQ(list.width(), area.width());
    // QRect's bottom() is the last row inside the rectangle: a list covering rows 0 to 399 has
    // bottom 399, and the data window starts at 400 with neither gap nor overlap.
    EXPECT_EQ(data.top(), list.bottom() + 1);
    EXPECT_EQ(data.bottomRight(), area.bottomRight());
}

TEST_F(DocumentWindows, ClosingClosesTheTableOnlyWhenItOpenedIt) {
    // Closed by the test, so the form has to open the table itself and then owns the closing of
    // it.
    docs().close();
    {
        gd::TDokumentForm form(*m_dm);
        form.show();
        EXPECT_TRUE(docs().active());
        // The data window uses the same table, and having it open must not keep the table open
        // after the list is accepted.
        form.ShowDataWindow();
        form.accept();
        EXPECT_FALSE(docs().active());
    }
    // Now the table is open before the form comes, so the form must leave it that way.
    docs().open();
    {
        gd::TDokumentForm form(*m_dm);
        form.show();
        form.accept();
        EXPECT_TRUE(docs().active());
    }
}

TEST_F(DocumentWindows, NewDocumentFromItsTemplate) {
    // The stored number is the row selected when the dialog opens, here Rich Text Format.
    cs::WriteInteger(QStringLiteral("DokumentIndex"), 18);
    const QString folder = m_dir.filePath(QStringLiteral("mine"));
    QDir().mkpath(folder);
    // The setting ends in a separator on purpose: the full name must still have just one between
    // folder and file.
    cs::WriteString(QStringLiteral("MineDokumenter"), folder + QLatin1Char('/'));
    addDocument(QString());
    docs().first();
    {
        gd::TDokumentFormNy dialog(*m_dm);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Nytt dokument"));
        EXPECT_EQ(dialog.formatList()->currentItem()->text(), QStringLiteral("Rich Text Format"));
        EXPECT_EQ(dialog.nameField()->text(), QStringLiteral("NyttDokument"));
        EXPECT_EQ(dialog.fullNameLabel()->text(), folder + QStringLiteral("/NyttDokument.rtf"))
            << "no doubled separator";
        EXPECT_EQ(dialog.templateLabel()->text(), QStringLiteral("richtext.rtf"));
        // Without a name there is nothing to create, so the button is disabled until a name is
        // typed again.
        dialog.nameField()->clear();
        EXPECT_FALSE(dialog.lagButton()->isEnabled());
        dialog.nameField()->setText(QStringLiteral("brev.txt"));
        // A name with a suffix of its own keeps it: "brev.txt" does not become "brev.txt.rtf",
        // although the bare "NyttDocument" style of name gets the suffix of the format.
        EXPECT_EQ(dialog.fullNameLabel()->text(), folder + QStringLiteral("/brev.txt"));
        EXPECT_TRUE(dialog.lagButton()->isEnabled());
        dialog.lagButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // Chosen after the document was made, so the 16 read back below can only have been stored
        // when the dialog went away. The template that was copied is still number 18.
        dialog.formatList()->setCurrentRow(16);
    }
    EXPECT_EQ(cs::ReadInteger(QStringLiteral("DokumentIndex")), 16) << "written back on close";
    // The new path is in the record but not posted, so whoever opened the dialog can still cancel
    // it.
    EXPECT_EQ(docs().state(), Table::State::Edit) << "left for the data window to post";
    EXPECT_EQ(docs().field(QStringLiteral("DOKUMENT")).asString(),
              folder + QStringLiteral("/brev.txt"));
    // The content follows the format that was selected at the click, 18, and not the txt suffix
    // typed in the name.
    EXPECT_EQ(m_profile.readFile(folder + QStringLiteral("/brev.txt")), cd::ShippedTemplate(18))
        << "the template's bytes, not an empty file";
    docs().post();

    // A format without a template: the error with its name, no file, no new path.
    {
        // The previous record was posted, so this dialog starts from a table that is not being
        // edited.
        gd::TDokumentFormNy dialog(*m_dm);
        dialog.show();
        dialog.formatList()->setCurrentRow(8); // MS Word
        dialog.nameField()->setText(QStringLiteral("brev2"));
        m_ui.shown.clear();
        EXPECT_FALSE(dialog.LagClick());
        EXPECT_EQ(m_ui.shown, QStringList{QStringLiteral("3|Kan ikke åpne fil ") +
                                          cd::TemplatePath(8) + QStringLiteral("||")});
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/brev2.doc")));
        EXPECT_EQ(docs().field(QStringLiteral("DOKUMENT")).asString(),
                  folder + QStringLiteral("/brev.txt"));
        // The failed attempt leaves the edit open with the old path in it, which is why the test
        // cancels it itself.
        EXPECT_EQ(docs().state(), Table::State::Edit);
        docs().cancel();
    }
    // An existing file is replaced only when asked, "Nei" keeps it.
    const QString mine = folder + QStringLiteral("/brev.txt");
    // The helper's name is relative to the test's folder, so this overwrites the very file that
    // the dialog is about to meet.
    write(QStringLiteral("mine/brev.txt"), "mitt eget brev");
    {
        gd::TDokumentFormNy dialog(*m_dm);
        dialog.show();
        dialog.formatList()->setCurrentRow(16);
        dialog.nameField()->setText(QStringLiteral("brev.txt"));
        // The same dialog is used for both answers: a no leaves file and dialog as they were, and
        // a second attempt with yes puts the template in place.
        m_ui.answerNo();
        EXPECT_FALSE(dialog.LagClick());
        EXPECT_EQ(m_profile.readFile(mine), QByteArray("mitt eget brev"));
        EXPECT_TRUE(m_ui.unanswered.isEmpty());
        m_ui.answerYes();
        EXPECT_TRUE(dialog.LagClick());
        EXPECT_EQ(m_profile.readFile(mine), cd::ShippedTemplate(16));
    }
    docs().cancel();
}

TEST_F(DocumentWindows, TheCompanysFolderWhenNoneIsSet) {
    // With the setting empty the dialog falls back on the company's own folder, the FirmaBane
    // field set below.
    cs::WriteString(QStringLiteral("MineDokumenter"), QString());
    m_dm->companies().edit();
    m_dm->companies()
        .field(QStringLiteral("FirmaBane"))
        .setAsString(QStringLiteral("/srv/firma/fjellvind"));
    m_dm->companies().post();
    addDocument(QStringLiteral("/d/a.rtf")); // an empty table takes no filter
    gd::TDokumentForm form(*m_dm);
    gd::TDokumentForm::PrepareForCompany(form, m_dm->companies());
    gd::TDokumentFormNy dialog(*m_dm);
    dialog.show();
    EXPECT_EQ(dialog.folderField()->text(), QStringLiteral("/srv/firma/fjellvind"));
}

TEST_F(DocumentWindows, DataWindowButtons) {
    const QString doc = write(QStringLiteral("brev.txt"), "hei");
    addDocument(doc);
    // A second record without a path, which later receives the document picked in the file dialog.
    AddRecord(docs(), {{"DOKUMENT", QString()}, {"NR", 12001.0}});
    docs().first();
    gd::TDokumentData data(*m_dm);
    data.show();
    EXPECT_EQ(data.windowTitle(), QStringLiteral("Dokument data"));
    for (const char* caption : {"Rediger dokument", "Skriv ut dokument", "Utforsk dataområde",
                                "Finn et eksisterende dokument og legg det til her.",
                                "Send notat som e-post", "Nytt dokument"})
        EXPECT_TRUE(data.button(QString::fromUtf8(caption))) << caption;
    data.RedigerClick();
    // This first opening counts in the checks below, where openedUrls grows to two only when
    // printing also falls back on the opener.
    EXPECT_EQ(m_ui.openedUrls, QList<QUrl>{QUrl::fromLocalFile(doc)});
    // Plain text goes to the print system itself, with the path as one argument.
    data.SkrivUtClick();
    ASSERT_EQ(m_ui.startedPrograms.size(), 1);
    EXPECT_TRUE(m_ui.startedPrograms.front().contains(QStringLiteral("lp")));
    EXPECT_TRUE(m_ui.startedPrograms.front().contains(doc));
    // The print system's refusal is told, and nothing else takes the file; without a print
    // system client the desktop's handler does.
    m_ui.programStatus = 1;
    m_ui.programError = QStringLiteral("lp: Error - no default destination available.");
    m_ui.shown.clear();
    data.SkrivUtClick();
    // The message has three parts: the fixed text, the path and the print program's own error text
    // unchanged.
    EXPECT_EQ(m_ui.shown, QStringList{QStringLiteral("3|Kan ikke skrive ut dokumentet:|") + doc +
                                      QStringLiteral("|") + m_ui.programError});
    EXPECT_EQ(m_ui.openedUrls.size(), 1);
    // The scripted Ui returns -1 for a program that could not be started at all, unlike 1, where
    // it ran and refused. Only -1 passes the file on to the opener.
    m_ui.programStatus = -1;
    data.SkrivUtClick();
    EXPECT_EQ(m_ui.openedUrls, (QList<QUrl>{QUrl::fromLocalFile(doc), QUrl::fromLocalFile(doc)}));
    // Each of the three prints tried the print program first, including the one that ended with
    // the opener.
    EXPECT_EQ(m_ui.startedPrograms.size(), 3);
    m_ui.programStatus = 0;

    // An existing document added from the file dialog, posted at once.
    const QString other = write(QStringLiteral("regneark.sxc"), "x");
    // Moves away from the text document used for printing, so its path is not the one replaced.
    docs().last();
    m_ui.answerFile(other);
    data.FinnDokumentClick();
    // Browse means the record is no longer being edited, so the path was posted and not just set.
    EXPECT_EQ(docs().state(), Table::State::Browse);
    EXPECT_EQ(docs().field(QStringLiteral("DOKUMENT")).asString(), other);
    // A path longer than the field is refused, never cut.
    m_ui.answerFile(QStringLiteral("/") + QString(300, QLatin1Char('x')));
    m_ui.shown.clear();
    data.FinnDokumentClick();
    EXPECT_EQ(docs().field(QStringLiteral("DOKUMENT")).asString(), other);
    ASSERT_FALSE(m_ui.shown.isEmpty());
    EXPECT_TRUE(m_ui.shown.back().startsWith(
        QStringLiteral("3|Filnavnet er for langt, feltet tar 254 tegn:|/xxx")))
        << m_ui.shown.join('\n').toStdString();

    // The company chosen by name while editing brings its number.
    docs().edit();
    docs().field(QStringLiteral("NAVN")).setAsString(QStringLiteral("Fjellvind AS"));
    // Zeroed first, so the 12001 expected below can only come from looking the company up by its
    // name.
    docs().field(QStringLiteral("NR")).setAsFloat(0);
    data.CompanyChosen();
    EXPECT_EQ(docs().field(QStringLiteral("NR")).asFloat(), 12001.0);
    docs().cancel();
}

TEST_F(DocumentWindows, LookupListsOpenTheirTablesForTheDataWindow) {
    Table& people = *m_dm->table(QStringLiteral("PersonTable"));
    AddRecord(people,
              {{"INITIALER", QStringLiteral("KN")}, {"NAVN", QStringLiteral("Kari Nordmann")}});
    // Closed so that the lookup has to open it; the test can then see who opens and who closes the
    // table.
    people.close();
    AddRecord(docs(), {{"DOKUMENT", QStringLiteral("/d/brev.rtf")},
                       {"NR", 12001.0},
                       {"INITIALER", QStringLiteral("KN")}});
    docs().last();
    // Made with new because the window deletes itself when closed. An object on the stack would be
    // destroyed twice.
    auto* data = new gd::TDokumentData(*m_dm);
    data->setAttribute(Qt::WA_DeleteOnClose);
    data->show();
    EXPECT_TRUE(people.active()) << "opened for the lookup";
    auto* initials =
        data->findChild<orvika::gui::widgets::DataLookupComboBox*>(QStringLiteral("INITIALER"));
    ASSERT_TRUE(initials);
    EXPECT_EQ(initials->currentText(), QStringLiteral("KN"));
    // The list shows two columns, the initials that are stored in the document and the name that
    // goes with them.
    ASSERT_EQ(initials->model()->columnCount(), 2);
    EXPECT_EQ(initials->model()->index(0, 1).data().toString(), QStringLiteral("Kari Nordmann"));
    EXPECT_TRUE(m_dm->companies().active());
    // A second window whose lookups read the same table shares it: the first one going
    // leaves its lists filled, and the last one closes the table.
    auto* second = new gd::TDokumentData(*m_dm);
    second->setAttribute(Qt::WA_DeleteOnClose);
    second->show();
    // The first window opened the table but is closed first, so a plain rule that the opener
    // closes it would empty the second window's lists.
    data->close();
    // Deletion on close is only queued by Qt, so the events are run before the table's state is
    // checked.
    QApplication::processEvents();
    EXPECT_TRUE(people.active()) << "still read by the second window";
    auto* initials2 =
        second->findChild<orvika::gui::widgets::DataLookupComboBox*>(QStringLiteral("INITIALER"));
    ASSERT_TRUE(initials2);
    EXPECT_EQ(initials2->currentText(), QStringLiteral("KN"));
    second->close();
    QApplication::processEvents();
    EXPECT_FALSE(people.active()) << "closed again with the last window that read it";
    // The companies were open before either window came, so the last window to close must not take
    // them along.
    EXPECT_TRUE(m_dm->companies().active()) << "what was open stays open";
}

TEST_F(DocumentWindows, LetterButtonFillsTheBuffer) {
    // The buffer is shared by the whole program, so it is cleared before the test and again at the
    // end; otherwise texts could leak from or into another test.
    cd::TheLetterBuffer().clear();
    gd::FillLetterBuffer(&m_dm->companies());
    const cd::LetterBuffer& b = cd::TheLetterBuffer();
    EXPECT_EQ(b.get(1), QStringLiteral("Fjellvind AS"));
    EXPECT_EQ(b.get(2), QStringLiteral("Postboks 12"));
    EXPECT_EQ(b.get(3), QStringLiteral("Storgata 1"));
    // Postcode and town share one slot, while the postal address and the street address have one
    // each.
    EXPECT_EQ(b.get(4), QStringLiteral("9008 Tromsø"));
    EXPECT_EQ(b.get(5), QStringLiteral("Kari"));
    // A slot without text gives an empty string.
    EXPECT_EQ(b.get(6), QString());
    cd::TheLetterBuffer().clear();
}
