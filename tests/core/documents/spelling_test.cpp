/*
 * Runs the spell checker in two states: with the installed Bokmål dictionary, and with an empty
 * folder given as its dictionary folder. The first test requires the dictionary before it checks a
 * word, while the second brings its own folder and needs nothing installed.
 */
#include "documents/spelling.h"
#include "support/servers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace cd = orvika::core::documents;

TEST(Spelling, BokmalWordsAndSuggestions) {
    const cd::SpellChecker checker;
    ORVIKA_REQUIRE_SERVER(checker.available(),
                          "the Bokmål dictionary (hunspell-no) is not installed");
    // Abbreviations in capitals and codes with digits are taken as written.
    for (const char* word : {"Tromsø", "brev", "hilsen", "dokumentet", "æres", "AS", "MVA", "E6"})
        EXPECT_TRUE(checker.correct(QString::fromUtf8(word))) << word;
    // Case counts: "As" fails here although "AS" passes above.
    for (const char* word : {"Tromsøø", "bbrev", "hilsne", "Hilsne", "Łódź", "As"})
        EXPECT_FALSE(checker.correct(QString::fromUtf8(word))) << word;
    EXPECT_TRUE(checker.suggestions(QStringLiteral("hilsne")).contains(QStringLiteral("hilsen")))
        << checker.suggestions(QStringLiteral("hilsne")).join(' ').toStdString();
}

TEST(Spelling, OffWithoutADictionary) {
    QTemporaryDir empty;
    const cd::SpellChecker checker(empty.path());
    EXPECT_FALSE(checker.available());
    // With no dictionary, a word that the first test rejects is accepted.
    EXPECT_TRUE(checker.correct(QStringLiteral("Tromsøø")));
    EXPECT_TRUE(checker.suggestions(QStringLiteral("hilsne")).isEmpty());
}
