/*
 * Holds one INI file in memory behind a process-wide store and gives typed reads and writes on its
 * current section. Ordinary values go straight between the callers and the loaded file; nothing
 * reaches the disk before flush. Secrets take a detour: they wait in m_pending, and flush hands
 * them to the keyring and puts a reference in the file in their place. open drops whatever is
 * still pending, so a caller that switches files must flush first to keep it.
 */
#include "settings.h"

#include "foundation/log.h"
#include "foundation/systemerrors.h"
#include "foundation/textfile.h"
#include "foundation/textutil.h"
#include "foundation/ui.h"
#include "keyring.h"

#include <QFileInfo>

#include <cerrno>

namespace orvika::core::settings {

namespace {
// Tells a reference from an old clear or scrambled value; what follows it is the keyring id.
const QString kKeyringPrefix = QStringLiteral("keyring:");
} // namespace

SettingsStore& Store() {
    static SettingsStore store;
    return store;
}

void SettingsStore::open(const QString& path) {
    m_pending.clear();
    int err = 0;
    m_unreadable = !m_file.load(path, &err);
    // The absolute path is part of each secret's keyring id, so a relative spelling of the same
    // file must not lead to another id.
    m_file.setPath(QFileInfo(path).absoluteFilePath());
    m_open = true;
    if (m_unreadable) {
        // A failing disk is a read fault, not the access refusal the plain mapping gives.
        const int code = err == EIO ? 30 : foundation::IoCodeFromErrno(err);
        foundation::WriteLog(QStringLiteral("FEIL: Kan ikke lese innstillingsfilen %1 (%2 %3)")
                                 .arg(m_file.path())
                                 .arg(code)
                                 .arg(foundation::SystemErrorText(code)));
        // Once per file and run: the per-user file is opened again at every window save.
        if (!m_unreadableWarned.contains(m_file.path())) {
            m_unreadableWarned << m_file.path();
            foundation::ui().messageBox(
                QStringLiteral("FEIL"),
                QStringLiteral("Kan ikke lese innstillingsfilen %1 (%2 %3).\nProgrammet bruker "
                               "standardverdier og skriver ikke til filen.")
                    .arg(m_file.path())
                    .arg(code)
                    .arg(foundation::SystemErrorText(code)));
        }
    }
}

void SettingsStore::close() {
    m_file.clear();
    m_pending.clear();
    m_open = false;
    m_unreadable = false;
}

// True means nothing is left to write to the file. Pending secrets alone are reason enough to go
// on, since merely reading an old password queues one.
bool SettingsStore::flush() {
    if (!m_open || m_unreadable)
        return false;
    if (m_pending.empty() && !m_file.isChanged())
        return true;
    if (m_file.isReadOnlyFile()) {
        if (m_readOnlyWarned != m_file.path()) {
            m_readOnlyWarned = m_file.path();
            foundation::WriteLog(
                QStringLiteral("ADVARSEL: ") + m_file.path() +
                QStringLiteral(" er skrivebeskyttet; endringer blir ikke lagret."));
        }
        return false;
    }
    // Must run before the next test: storing a secret changes the file by its new reference.
    moveSecretsToKeyring();
    if (!m_file.isChanged())
        return true; // only secrets the keyring could not take yet; the file stays as it is
    QString err;
    if (!m_file.save(&err)) {
        foundation::WriteLog(QStringLiteral("FEIL: Kan ikke lagre innstillingsfilen %1 (%2)")
                                 .arg(m_file.path(), err));
        return false;
    }
    return true;
}

void SettingsStore::setSection(const QString& name) {
    m_previous = m_section;
    m_section = name.left(63);
}

void SettingsStore::resetSection() {
    setSection(QString::fromLatin1(kStandardSection));
}

// Upper case because the file ignores case: "Net_Passord" and "NET_PASSORD" in STANDARD both give
// path|STANDARD|NET_PASSORD.
QString SettingsStore::secretId(const QString& section, const QString& key) const {
    return m_file.path() + QLatin1Char('|') + section.toUpper() + QLatin1Char('|') + key.toUpper();
}

// Looks at the pending values first, so a secret just written is seen before any flush. A
// reference whose keyring entry can't be read gives an empty string, the same as no secret.
QString SettingsStore::readSecret(const QString& section, const QString& key) {
    for (const auto& p : m_pending)
        if (p.section.compare(section, Qt::CaseInsensitive) == 0 &&
            p.key.compare(key, Qt::CaseInsensitive) == 0)
            return p.value;
    const QString raw = m_file.value(section, key).value_or(QString());
    if (raw.startsWith(kKeyringPrefix))
        return keyring::read(raw.mid(kKeyringPrefix.size())).value_or(QString());
    if (raw.isEmpty())
        return QString();
    // An old file: clear text or the scrambled form. Read it, and move it at the next save.
    const QString value =
        foundation::IsScrambledPassword(raw) ? foundation::UnscramblePassword(raw) : raw;
    m_pending.push_back({section, key, value});
    return value;
}

// Touches neither file nor keyring; that waits for the flush. A second write of the same key
// replaces the first, so m_pending holds one entry per key.
void SettingsStore::writeSecret(const QString& section, const QString& key, const QString& value) {
    for (auto& p : m_pending) {
        if (p.section.compare(section, Qt::CaseInsensitive) == 0 &&
            p.key.compare(key, Qt::CaseInsensitive) == 0) {
            p.value = value;
            return;
        }
    }
    m_pending.push_back({section, key, value});
}

void SettingsStore::moveSecretsToKeyring() {
    std::vector<Pending> left;
    for (const auto& p : m_pending) {
        const QString id = secretId(p.section, p.key);
        // An empty value means the secret is to be deleted. The id comes from the stored
        // reference, not from secretId, because that reference names the entry actually in use.
        if (p.value.isEmpty()) {
            const QString raw = m_file.value(p.section, p.key).value_or(QString());
            if (raw.startsWith(kKeyringPrefix))
                keyring::remove(raw.mid(kKeyringPrefix.size()));
            // Blank only a key that exists, so that clearing a secret never stored adds no key.
            if (m_file.value(p.section, p.key))
                m_file.setValue(p.section, p.key, QString());
            continue;
        }
        // Keyring first, reference second: the file then never points to an entry that was not
        // stored.
        if (keyring::write(id, p.value))
            m_file.setValue(p.section, p.key, kKeyringPrefix + id);
        else
            left.push_back(p); // kept for this run only; never written in clear
    }
    m_pending = std::move(left);
}

// Accepts decimal and three hex spellings: "$1F" and "0x1F" give 31, "-$10" gives -16. Text that
// is not wholly a number, or is too large for an int, gives 0, which only ok tells from a real
// zero.
int ParseIniInteger(const QString& text, bool* ok) {
    const QString t = text.trimmed();
    bool good = false;
    int v = 0;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toInt(&good, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toInt(&good, 16);
    else if (t.startsWith(QLatin1String("-$")))
        v = -t.mid(2).toInt(&good, 16);
    else
        v = t.toInt(&good, 10);
    if (ok)
        *ok = good;
    return good ? v : 0;
}

// A point is refused rather than guessed at: "1,5" gives 1.5, but "1.5" and "1.234,5" give 0.
double ParseIniFloat(const QString& text, bool* ok) {
    QString t = text.trimmed();
    bool good = false;
    double v = 0;
    if (!t.isEmpty() && !t.contains(QLatin1Char('.'))) {
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        v = t.toDouble(&good);
    }
    if (ok)
        *ok = good;
    return good ? v : 0.0;
}

void SetSection(const QString& name) {
    Store().setSection(name);
}
void ResetSection() {
    Store().resetSection();
}
QString CurrentSection() {
    return Store().section();
}

SettingsSection::SettingsSection(const QString& name) : m_saved(Store().section()) {
    SetSection(name);
}

SettingsSection::~SettingsSection() {
    SetSection(m_saved);
}

std::optional<QString> ReadRaw(const QString& key) {
    return Store().file().value(Store().section(), key);
}

QString ReadString(const QString& key) {
    return ReadRaw(key).value_or(QString()).left(255);
}

int ReadInteger(const QString& key) {
    const auto v = ReadRaw(key);
    return v ? ParseIniInteger(*v) : 0;
}

// Text that is no number reads as false, "Ja" included; -1 and 7 read as true.
bool ReadBool(const QString& key) {
    return ReadInteger(key) != 0;
}

double ReadFloat(const QString& key) {
    const auto v = ReadRaw(key);
    return v ? ParseIniFloat(*v) : 0.0;
}

void WriteString(const QString& key, const QString& text) {
    Store().file().setValue(Store().section(), key, text);
}

void WriteInteger(const QString& key, int value) {
    WriteString(key, QString::number(value));
}

void WriteBool(const QString& key, bool value) {
    WriteString(key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void FlushSettings() {
    Store().flush();
}

QString ReadSecret(const QString& key) {
    return Store().readSecret(Store().section(), key);
}

void WriteSecret(const QString& key, const QString& value) {
    Store().writeSecret(Store().section(), key, value);
}

QString DefaultAlias() {
    const QString a = ReadString(QStringLiteral("Net_Alias"));
    return a.isEmpty() ? QStringLiteral("Vindral") : a;
}

int LastAccountIn() {
    const QString v = ReadString(QStringLiteral("Konto_Sistekontoinn")).left(12);
    return ParseIniInteger(v.isEmpty() ? QStringLiteral("0") : v);
}

// Zero is not stored and leaves the remembered account standing.
void SetLastAccountIn(int account) {
    if (account != 0)
        WriteString(QStringLiteral("Konto_Sistekontoinn"), QString::number(account));
}

void SetLastAccountOut(int account) {
    if (account != 0)
        WriteString(QStringLiteral("Konto_Sistekontout"), QString::number(account));
}

} // namespace orvika::core::settings
