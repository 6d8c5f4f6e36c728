/*
 * Wraps one Hunspell handle, opened in the constructor and freed in the destructor. Words are
 * converted from Qt's UTF-16 to the dictionary's own encoding before each call, and suggestions
 * are converted back. A null handle means that the checker is off, and the methods test for it
 * before calling Hunspell.
 */
#include "spelling.h"

#include <hunspell/hunspell.h>

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace orvika::core::documents {

struct SpellChecker::Impl {
    Hunhandle* handle = nullptr;
    QByteArray encoding = "UTF-8";
};

SpellChecker::SpellChecker(const QString& folder) : m(std::make_unique<Impl>()) {
    const QString base = (folder.isEmpty() ? QStringLiteral("/usr/share/hunspell") : folder) +
                         QStringLiteral("/nb_NO");
    const QString aff = base + QStringLiteral(".aff"), dic = base + QStringLiteral(".dic");
    // Both files must be there before Hunspell is called; otherwise the handle stays null.
    if (!QFile::exists(aff) || !QFile::exists(dic))
        return;
    m->handle =
        Hunspell_create(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
    if (m->handle) {
        const char* enc = Hunspell_get_dic_encoding(m->handle);
        if (enc && *enc)
            m->encoding = QByteArray(enc);
    }
}

// Defined here because the header only declares Impl, and unique_ptr needs the full type to delete
// it.
SpellChecker::~SpellChecker() {
    if (m->handle)
        Hunspell_destroy(m->handle);
}

bool SpellChecker::available() const {
    return m->handle != nullptr;
}

bool SpellChecker::correct(const QString& word) const {
    if (!m->handle || word.isEmpty())
        return true;
    // Abbreviations in capitals (AS, MVA) and words with digits (E6) are names and codes,
    // not the dictionary's; a letter's address is full of them.
    bool capitals = true;
    // One lower-case letter is enough to send a word to the dictionary: "Oslo" is looked up, "MVA"
    // is not. A word without letters, such as "-", also passes as correct.
    for (const QChar c : word) {
        if (c.isDigit())
            return true;
        if (c.isLetter() && !c.isUpper())
            capitals = false;
    }
    if (capitals)
        return true;
    QStringEncoder enc(m->encoding.constData());
    const QByteArray bytes = enc.encode(word);
    if (enc.hasError())
        return false; // letters the dictionary cannot hold are no Norwegian word
    return Hunspell_spell(m->handle, bytes.constData()) != 0;
}

QStringList SpellChecker::suggestions(const QString& word) const {
    QStringList out;
    if (!m->handle || word.isEmpty())
        return out;
    QStringEncoder enc(m->encoding.constData());
    const QByteArray bytes = enc.encode(word);
    char** list = nullptr;
    const int n = Hunspell_suggest(m->handle, &list, bytes.constData());
    QStringDecoder dec(m->encoding.constData());
    for (int i = 0; i < n && i < 10; ++i)
        out << dec.decode(QByteArray(list[i]));
    // Freed with the full count n, though at most 10 suggestions were copied out.
    if (list)
        Hunspell_free_list(m->handle, &list, n);
    return out;
}

} // namespace orvika::core::documents
