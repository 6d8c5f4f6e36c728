#include "tableexport.h"

#include "database/catalogue/catalogue.h"
#include "database/tableops/controlsoff.h"
#include "database/tableops/tableops.h"
#include "environment/environment.h"
#include "filedb/tdataark.h"
#include "foundation/codec.h"
#include "foundation/log.h"
#include "foundation/systemerrors.h"
#include "foundation/ui.h"
#include "storage/database.h"
#include "storage/error.h"
#include "storage/field.h"
#include "storage/sqlitebackend.h"
#include "storage/table.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace orvika::core::filedb {

namespace fnd = orvika::core::foundation;
namespace ce = orvika::core::environment;
namespace st = orvika::core::storage;
namespace dbs = orvika::core::database;

namespace {

// "Alle tabeller" shows the busy cursor around its steps, which show it themselves; only
// the outermost one may put the normal cursor back.
int g_busyDepth = 0;

class BusyCursor {
public:
    BusyCursor() {
        if (g_busyDepth++ == 0)
            fnd::ui().setBusy(true);
    }
    ~BusyCursor() {
        if (--g_busyDepth == 0)
            fnd::ui().setBusy(false);
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Closes the file also when an input/output error ends the export.
class OpenFile {
public:
    OpenFile(const QString& name, const OpenOptions& options) { m_db.Open(name, options); }
    ~OpenFile() { m_db.Close(); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    tDataArk* operator->() { return &m_db; }
    tDataArk& operator*() { return m_db; }

private:
    tDataArk m_db;
};

// The fields that have a slot, in table order, with their descriptors.
struct Layout {
    std::vector<int> fields;
    std::vector<FieldDescriptor> descriptors;
    int payloadSize = 0;
};

Layout LayoutOf(const st::Table& table) {
    Layout out;
    const auto& fields = table.definition().fields;
    for (int i = 0; i < int(fields.size()); ++i) {
        const FieldDescriptor d = ExportDescriptor(fields[size_t(i)]);
        if (d.type == 0)
            continue;
        out.fields.push_back(i);
        out.descriptors.push_back(d);
        out.payloadSize += d.size;
    }
    return out;
}

// Puts a field's value into its slot (zero on entry) as WriteValue stores it from the
// value buffer: a text cut to the slot as length byte and characters, a number in the
// slot's bytes. A value that cannot be read stays 0, or an empty text.
void PutSlot(quint8* slot, const FieldDescriptor& d, const st::Field& field) {
    const auto putInteger = [&](qint64 value, int bytes) {
        const quint64 u = quint64(value);
        for (int i = 0; i < std::min<int>(bytes, d.size); ++i)
            slot[i] = quint8(u >> (8 * i));
    };
    if (d.size == 0)
        return;
    try {
        const st::FieldType type = field.type();
        if (type != st::FieldType::String && field.isNull())
            return;
        switch (type) {
        case st::FieldType::String: {
            const QString text = field.asString();
            const int room = std::clamp<int>(d.size - 1, 0, 255);
            const qsizetype n = fnd::Encode1252Into(text, reinterpret_cast<char*>(slot) + 1, room);
            slot[0] = quint8(n);
            break;
        }
        case st::FieldType::Smallint:
            putInteger(field.asInteger(), 2);
            break;
        case st::FieldType::Integer:
            putInteger(field.asInteger(), 4);
            break;
        case st::FieldType::Boolean:
            slot[0] = field.asBoolean() ? 1 : 0;
            break;
        case st::FieldType::Float:
        case st::FieldType::Currency:
            PutF64(slot, field.asFloat());
            break;
        case st::FieldType::Date:
        case st::FieldType::Time:
        case st::FieldType::DateTime: {
            const QDateTime dt = field.asDateTime();
            if (dt.isValid())
                PutF64(slot, DateTimeToDays(dt));
            break;
        }
        default:
            break;
        }
    } catch (const st::Error&) {
        std::memset(slot, 0, d.size);
    }
}

// One record of `table` as a new data node in the remembered direction, pointing to
// `definitions`. The payload is put together in `payload` slot by slot, so that a record
// costs a few writes however many fields it has. False when nothing could be added.
bool AddRecord(tDataArk& db, st::Table& table, const Layout& layout, qint32 definitions,
               QByteArray& payload) {
    const int inserted = db.direction() == DirRight ? db.NewRight() : db.NewDown();
    if (inserted != 0)
        return false;
    db.pointer().record.setI32(NodeRecord::kDefinitions, definitions);
    payload.fill('\0', layout.payloadSize);
    auto* slot = reinterpret_cast<quint8*>(payload.data());
    for (size_t k = 0; k < layout.fields.size(); ++k) {
        const FieldDescriptor& d = layout.descriptors[k];
        PutSlot(slot, d, table.field(layout.fields[k]));
        slot += d.size;
    }
    return db.AddData(payload) == 0;
}

// Loads the definitions at `position` by their own name and comes back; false when there
// are none there.
bool LoadDefinitionsAt(tDataArk& db, qint32 position) {
    db.Push();
    const bool loaded = db.GoTo(position) == 0 && db.LoadDefinitions(db.Describe()) == 0;
    db.PopGo();
    return loaded && db.definitionsPosition() == position;
}

// Makes the node after which the first new record goes current, and sets the direction
// for it. An earlier export's list keeps its records: the new ones follow its last one, so
// they neither hang under the old first record nor take its children away.
void GoToListEnd(tDataArk& db, const QString& listName) {
    if (db.ScanForString(listName, true) < 0) {
        db.AddNode(DirDown, listName);
        db.setDirection(DirRight);
        return;
    }
    if (db.GoRight() != 0) {
        db.setDirection(DirRight);
        return;
    }
    std::unordered_set<qint32> seen{db.currentPosition()};
    while (db.GoDown() == 0 && seen.insert(db.currentPosition()).second) {
    }
    db.setDirection(DirDown);
}

void ExportList(const QString& listName, st::Table& table, qint32 definitions, st::Table* contacts,
                qint32 contactDefinitions, const QString& fileName, const OpenOptions& options) {
    BusyCursor busy;
    OpenFile db(fileName, options);
    // A file that cannot be written to ends the export here, with its input/output error.
    GoToListEnd(*db, listName);
    // Records that point to no definitions, or to other ones than their layout, could not
    // be read by anyone: without them no record is added.
    const Layout layout = LayoutOf(table);
    const Layout contactLayout = contacts ? LayoutOf(*contacts) : Layout{};
    const int direction = db->direction();
    if (!LoadDefinitionsAt(*db, definitions) ||
        db->definitionsHeader().payloadSize != layout.payloadSize)
        return;
    if (contacts && (!LoadDefinitionsAt(*db, contactDefinitions) ||
                     db->definitionsHeader().payloadSize != contactLayout.payloadSize))
        return;
    db->setDirection(direction);

    const dbs::ControlsOff off(table, !contacts);
    if (!dbs::FirstRecord(table))
        return;
    QByteArray payload;
    for (; !table.eof(); table.next()) {
        if (!AddRecord(*db, table, layout, definitions, payload))
            break; // a file that takes no writes takes none of the rest either
        if (contacts) {
            dbs::FirstRecord(*contacts);
            db->Push();
            db->setDirection(DirRight);
            for (; contacts->active() && !contacts->eof(); contacts->next()) {
                if (!AddRecord(*db, *contacts, contactLayout, contactDefinitions, payload))
                    break;
                db->setDirection(DirDown);
            }
            db->PopGo();
        }
        db->setDirection(DirDown);
    }
}

struct OpenedTable {
    std::unique_ptr<st::Table> table;
    OpenedTable() = default;
    OpenedTable(OpenedTable&& other) noexcept : table(std::move(other.table)) {}
    OpenedTable& operator=(OpenedTable&&) = delete;
    explicit operator bool() const { return table != nullptr; }
    ~OpenedTable() {
        if (table)
            dbs::CloseTable(*table);
    }
};

OpenedTable OpenForExport(st::Database& db, const QString& alias, const QString& name) {
    OpenedTable out;
    const st::TableDef* def = dbs::CatalogueTable(name);
    if (!def)
        return out;
    auto t = std::make_unique<st::Table>(db, *def);
    t->setDatabaseName(alias);
    t->setReadOnly(true); // the export only reads
    if (dbs::OpenTable(*t))
        out.table = std::move(t);
    return out;
}

bool ExportCompaniesOf(st::Database& db, const QString& alias, const QString& fileName,
                       const OpenOptions& options) {
    OpenedTable lever = OpenForExport(db, alias, QStringLiteral("Lever"));
    if (!lever)
        return false;
    OpenedTable kontakt = OpenForExport(db, alias, QStringLiteral("Kontakt"));
    if (!kontakt)
        return false;
    const st::MasterLink& link = kontakt.table->definition().master;
    kontakt.table->setMaster(lever.table.get(), link.masterField, link.detailField);
    const qint32 a = ExportDefinitions(*lever.table, QStringLiteral("Firma"), fileName, options);
    const qint32 b =
        ExportDefinitions(*kontakt.table, QStringLiteral("Kontakt"), fileName, options);
    ExportCompanies(QStringLiteral("Firmaer"), *lever.table, a, b, *kontakt.table, fileName,
                    options);
    // The contacts must let go of the companies before these are closed.
    kontakt.table->setMaster(nullptr, QString(), QString());
    return true;
}

} // namespace

QString ExportFileName() {
    return ce::brattolipath(QStringLiteral("export")) + QStringLiteral("vindral.pdb256");
}

FieldDescriptor ExportDescriptor(const st::FieldDef& field) {
    FieldDescriptor d;
    switch (field.type) {
    case st::FieldType::String:
        d.type = TypeText;
        d.size = quint16(field.size + 1);
        break;
    case st::FieldType::Smallint:
        d.type = TypeInt16;
        d.size = 2;
        break;
    case st::FieldType::Integer:
        d.type = TypeInt32;
        d.size = 4;
        break;
    case st::FieldType::Boolean:
        d.type = TypeBoolean;
        d.size = 1;
        break;
    case st::FieldType::Float:
        d.type = TypeDouble;
        d.size = 8;
        break;
    case st::FieldType::Currency:
        d.type = TypeDouble;
        d.size = 8;
        d.decimals = 2;
        break;
    case st::FieldType::Date:
    case st::FieldType::Time:
    case st::FieldType::DateTime:
        d.type = TypeDateTime;
        d.size = 8;
        break;
    default:
        return {};
    }
    d.label = field.displayLabel().left(FieldDescriptor::kLabelCapacity);
    d.hidden = field.visible ? 0 : 1;
    d.width = quint16(field.effectiveDisplayWidth());
    d.columnWidth = 0;
    d.flag = 1;
    return d;
}

const std::vector<ExportStep>& ExportSteps() {
    static const std::vector<ExportStep> steps = {
        {QStringLiteral("Utstyr"), QStringLiteral("Utstyr"), QStringLiteral("Utstyrsliste")},
        {QStringLiteral("Ansatt"), QStringLiteral("Ansatt"), QStringLiteral("Personal")},
        {QStringLiteral("PROSJEKT"), QStringLiteral("Prosjekt"), QStringLiteral("Prosjekter")},
        {QStringLiteral("POSTER"), QStringLiteral("Postering"), QStringLiteral("Posteringsliste")},
        {QStringLiteral("Varer"), QStringLiteral("Vare"), QStringLiteral("Vareregister")},
        {QStringLiteral("KONTOER"), QStringLiteral("Regnskapskonto"), QStringLiteral("Kontoplan")},
        {QStringLiteral("TIMER"), QStringLiteral("Time"), QStringLiteral("Timeregistering")},
    };
    return steps;
}

qint32 ExportDefinitions(st::Table& table, const QString& name, const QString& fileName,
                         const OpenOptions& options) {
    BusyCursor busy;
    OpenFile db(fileName, options);
    if (db->ScanForString(QStringLiteral("Definitions"), true) >= 0)
        db->GoRight();
    db->CreateDefinitions(name);
    for (const st::FieldDef& f : table.definition().fields) {
        const FieldDescriptor d = ExportDescriptor(f);
        if (d.type != 0)
            db->AddField(d);
    }
    db->FinishDefinitions();
    if (db->LoadDefinitions(name) != 0)
        return -1;
    return db->definitionsPosition();
}

void ExportRecords(const QString& listName, st::Table& table, qint32 definitions,
                   const QString& fileName, const OpenOptions& options) {
    ExportList(listName, table, definitions, nullptr, 0, fileName, options);
}

void ExportCompanies(const QString& listName, st::Table& companies, qint32 companyDefinitions,
                     qint32 contactDefinitions, st::Table& contacts, const QString& fileName,
                     const OpenOptions& options) {
    ExportList(listName, companies, companyDefinitions, &contacts, contactDefinitions, fileName,
               options);
}

bool ExportRavnholtDatabase(st::Database& db, const QString& alias, const QString& fileName,
                            const OpenOptions& options) {
    return ExportCompaniesOf(db, alias, fileName, options);
}

bool ExportAllTables(st::Database& db, const QString& alias, const QString& fileName,
                     const OpenOptions& options) {
    BusyCursor busy;
    if (!ExportCompaniesOf(db, alias, fileName, options))
        return false;
    for (const ExportStep& step : ExportSteps()) {
        OpenedTable t = OpenForExport(db, alias, step.table);
        if (!t)
            return false;
        const qint32 d = ExportDefinitions(*t.table, step.definitionsName, fileName, options);
        ExportRecords(step.listName, *t.table, d, fileName, options);
    }
    return true;
}

std::unique_ptr<st::Database> OpenCurrentDatabase(QString* missing) {
    const QString folder = ce::brattolipath(QStringLiteral("data\\ff2"));
    auto db = st::Database::openEmbedded(ce::brattolipath(QStringLiteral("etc")));
    if (!QFileInfo::exists(folder + st::SqliteBackend::fileName())) {
        // A fresh profile gets its database here as it would at the program's first start,
        // so the tool works before the program has been opened once.
        try {
            dbs::CreateCatalogueDatabase(*db, kCurrentAlias, folder);
            fnd::WriteLog(QStringLiteral("FF: Opprettet Alias:") + kCurrentAlias);
        } catch (const st::Error& e) {
            if (missing)
                *missing = QStringLiteral("Databasen %1 kan ikke opprettes i %2: %3")
                               .arg(kCurrentAlias, folder, e.message());
            return nullptr;
        }
        return db;
    }
    if (!db->aliasExists(kCurrentAlias))
        db->addAlias(kCurrentAlias, folder);
    return db;
}

ExportOutcome RunExport(bool allTables) {
    ExportOutcome out;
    try {
        QString missing;
        auto db = OpenCurrentDatabase(&missing);
        if (!db) {
            out.message = missing;
            return out;
        }
        out.file = ExportFileName();
        // The settings as they are now; every step of this run opens the file with them.
        const OpenOptions options = ServerSettings();
        out.done = allTables ? ExportAllTables(*db, kCurrentAlias, out.file, options)
                             : ExportRavnholtDatabase(*db, kCurrentAlias, out.file, options);
        if (!out.done) {
            out.message = QStringLiteral("en tabell kunne ikke åpnes (se loggfilen)");
            out.reported = true;
        }
    } catch (const InOutError& e) {
        out.done = false;
        out.message = InOutErrorText(e);
    } catch (const st::Error& e) {
        out.done = false;
        out.message = e.message() + QLatin1Char(' ') + e.detail();
    }
    return out;
}

QString InOutErrorText(const InOutError& error) {
    QString text = fnd::SystemErrorText(error.code());
    if (text.isEmpty())
        text = QString::number(error.code());
    QString cause;
    switch (error.openError()) {
    case 0:
        return text;
    case 2:
        cause = QStringLiteral("finnes ikke");
        break;
    case 5:
        cause = QStringLiteral("kan ikke åpnes: ingen tilgang");
        break;
    case kCodeSharing:
        cause = QStringLiteral("er i bruk av et annet program");
        break;
    case kCodeBadData:
        cause = QStringLiteral("er skadet og ble ikke endret");
        break;
    default:
        cause = QStringLiteral("kunne ikke åpnes (%1 %2)")
                    .arg(error.openError())
                    .arg(fnd::SystemErrorText(error.openError()))
                    .trimmed();
        break;
    }
    return text + QStringLiteral(": Ravnholt-databasen ") + error.fileName() + QLatin1Char(' ') +
           cause;
}

DumpResult DumpTree(const QString& fileName) {
    DumpResult out;
    if (!QFileInfo(fileName).isFile()) {
        out.error = QStringLiteral("Filen finnes ikke: ") + fileName;
        return out;
    }
    tDataArk db;
    db.Open(fileName, ReaderOptions());
    if (!db.isOpen()) {
        const int code = db.openError();
        if (code == kCodeSharing)
            out.error = QStringLiteral("Filen er i bruk av et annet program: ") + fileName;
        else if (code == kCodeBadData)
            out.error = QStringLiteral("Filen er skadet: ") + fileName;
        else
            out.error = QStringLiteral("Filen kan ikke leses: %1 (%2 %3)")
                            .arg(fileName)
                            .arg(code)
                            .arg(fnd::SystemErrorText(code))
                            .trimmed();
        return out;
    }
    if (db.GoTo(0) != 0) {
        const int code = db.lastError();
        if (code == kCodeReadFault || code == kCodeBadLength)
            out.error = QStringLiteral("Filen er ikke en Ravnholt-database: ") + fileName;
        else
            out.error = QStringLiteral("Filen kan ikke leses: %1 (%2 %3)")
                            .arg(fileName)
                            .arg(code)
                            .arg(fnd::SystemErrorText(code))
                            .trimmed();
        db.Close();
        return out;
    }
    // The walk keeps its own stack, so a tree deeper than the position stack is shown
    // whole; a file from elsewhere may link in a circle, so every node is shown once.
    struct Pending {
        qint32 node;
        int depth;
    };
    std::vector<Pending> pending;
    if (db.pointer().record.down() != 0)
        pending.push_back({db.pointer().record.down(), 0});
    std::unordered_set<qint32> seen;
    bool looped = false;
    while (!pending.empty()) {
        const Pending p = pending.back();
        pending.pop_back();
        if (!seen.insert(p.node).second) {
            looped = true;
            continue;
        }
        if (db.GoTo(p.node) != 0)
            continue;
        const QString text = db.Describe();
        QString line = QString(p.depth * 2, QLatin1Char(' ')) + text;
        const NodeRecord r = db.pointer().record;
        if ((r.kind() & KindData) != 0 && r.definitions() > 0) {
            // An unnamed record is described by its values already.
            const QString values = db.DescribeRecord();
            if (values != text)
                line += (text.isEmpty() ? QString() : QStringLiteral("  ")) + values;
        }
        out.lines << line;
        // The next node after the whole subtree: pushed first, taken last.
        if (r.down() != 0)
            pending.push_back({r.down(), p.depth});
        if (r.right() != 0)
            pending.push_back({r.right(), p.depth + 1});
    }
    if (looped || db.failures() > 0)
        out.error =
            QStringLiteral("Filen er skadet, treet er ikke vist helt (se loggfilen): ") + fileName;
    db.Close();
    return out;
}

} // namespace orvika::core::filedb
