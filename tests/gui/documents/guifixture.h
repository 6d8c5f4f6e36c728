#pragma once
// The document windows' tests: a fresh profile, the scripted Ui, and the catalogue's
// tables in a real embedded database with the record rules on.

#include "../../core/documents/documentfixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace orvika::test {

class DocumentWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_dm = std::make_unique<DocumentDataModule>(m_dir.path());
        m_dm->openAll();
        addCompany({{"Nr", 12001.0},
                    {"Navn", QStringLiteral("Fjellvind AS")},
                    {"Postadresse", QStringLiteral("Postboks 12")},
                    {"Gateadresse", QStringLiteral("Storgata 1")},
                    {"Postnr", QStringLiteral("9008")},
                    {"Poststed", QStringLiteral("Tromsø")},
                    {"Kontakt", QStringLiteral("Kari")}});
        addCompany({{"Nr", 12002.0}, {"Navn", QStringLiteral("Havbris AS")}});
        m_dm->companies().first();
    }
    void TearDown() override {
        QApplication::processEvents();
        m_dm.reset();
    }
    // The companies come with their numbers: no kind question.
    void addCompany(const QVariantMap& values) {
        core::database::CurrentRecordRules()->setAskCompanyKind(false);
        AddRecord(m_dm->companies(), values);
    }
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    TempProfile m_profile;
    ScriptedUi m_ui;
    QTemporaryDir m_dir;
    std::unique_ptr<DocumentDataModule> m_dm;
};

} // namespace orvika::test
