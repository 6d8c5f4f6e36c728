#pragma once
// Norwegian spelling for the editor through Hunspell and the Bokmål dictionary of the
// system (hunspell-no). Without a dictionary the checker is off and finds nothing wrong.

#include <QString>
#include <QStringList>
#include <memory>

namespace orvika::core::documents {

class SpellChecker {
public:
    // The dictionary "<folder>/nb_NO.aff/.dic"; an empty folder means the system's.
    explicit SpellChecker(const QString& folder = QString());
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    bool available() const;
    // True for a word the dictionary knows, and always while no dictionary is there.
    bool correct(const QString& word) const;
    QStringList suggestions(const QString& word) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace orvika::core::documents
