#pragma once
// The settings store: one INI file open at a time (the main file or a per-user file), a
// current section that every typed read and write uses, and flushes only when asked.

#include "inifile.h"

#include <QString>
#include <QStringList>

namespace orvika::core::settings {

inline constexpr const char* kStandardSection = "STANDARD";

class SettingsStore {
public:
    // Opens the file; the current section survives a switch to another file.
    void open(const QString& path);
    void close(); // releases the content; the section stays
    bool isOpen() const { return m_open; }
    const QString& path() const { return m_file.path(); }
    bool isReadOnlyFile() const { return m_file.isReadOnlyFile(); }
    // The file exists but could not be read: the store runs on defaults and never writes
    // it, so what it holds is not replaced by the little this run knows.
    bool isUnreadable() const { return m_unreadable; }

    // Writes the file (atomic) when something changed since it was read or last written.
    // A failure is logged and leaves the old file whole.
    bool flush();

    void setSection(const QString& name);
    void resetSection();
    const QString& section() const { return m_section; }
    const QString& previousSection() const { return m_previous; }

    IniFile& file() { return m_file; }
    const IniFile& file() const { return m_file; }

    // Secrets: the file holds only a reference; the value lives in the keyring.
    QString readSecret(const QString& section, const QString& key);
    void writeSecret(const QString& section, const QString& key, const QString& value);

private:
    void moveSecretsToKeyring();
    QString secretId(const QString& section, const QString& key) const;

    IniFile m_file;
    bool m_open = false;
    bool m_unreadable = false;
    QString m_section = QString::fromLatin1(kStandardSection);
    QString m_previous = QString::fromLatin1(kStandardSection);
    struct Pending {
        QString section, key, value;
    };
    std::vector<Pending> m_pending; // to go into the keyring at the next flush
    QString m_readOnlyWarned;
    QStringList m_unreadableWarned;
};

SettingsStore& Store();

void SetSection(const QString& name);
void ResetSection();
QString CurrentSection();

// The section `name` while the object lives; then the section that was current before,
// however the scope ends (an error included), so nested scopes come back one by one.
class SettingsSection {
public:
    explicit SettingsSection(const QString& name);
    ~SettingsSection();
    SettingsSection(const SettingsSection&) = delete;
    SettingsSection& operator=(const SettingsSection&) = delete;

private:
    QString m_saved;
};
QString ReadString(const QString& key);
int ReadInteger(const QString& key);
bool ReadBool(const QString& key);
double ReadFloat(const QString& key);
void WriteString(const QString& key, const QString& text);
void WriteInteger(const QString& key, int value);
void WriteBool(const QString& key, bool value);
void FlushSettings();
// The raw value without the 255-character cut; nullopt when absent.
std::optional<QString> ReadRaw(const QString& key);

QString ReadSecret(const QString& key);
void WriteSecret(const QString& key, const QString& value);

QString DefaultAlias();
int LastAccountIn();
void SetLastAccountIn(int account);
void SetLastAccountOut(int account);

// The value conversions, exposed for the settings dialog and tests.
int ParseIniInteger(const QString& text, bool* ok = nullptr);
double ParseIniFloat(const QString& text, bool* ok = nullptr);

} // namespace orvika::core::settings
