/*
 * Turns a numeric result code into a fixed text, in Norwegian or English, through a single switch.
 * It keeps no state and needs no order of calls, so a code gives the same text whenever it is
 * asked for. The codes form three unbroken runs, 1 to 106, 150 to 162 and 200 to 216, and the
 * numbers between the runs fall to the default. The operations in textfile.cpp produce several of
 * these numbers themselves, so a change to what a number means here has to be matched there.
 */
#include "systemerrors.h"

namespace orvika::core::foundation {

// Takes any int without a range check, since zero, negative numbers and the gaps between the runs
// all end in the default branch. The literals are built at compile time, so returning one copies
// no characters.
QString SystemErrorText(int code) {
    // The order of the cases has no effect on the result, but a label may occur only once, or the
    // switch does not compile. A new code therefore has to go into one of the gaps.
    switch (code) {
    case 1:
        return QStringLiteral("Feil funksjonsnummer");
    // The text-file operations report 2 when the file itself is missing, and IoCodeFromErrno gives
    // it for ENOENT.
    case 2:
        return QStringLiteral("Filen fins ikke");
    // Kept apart from 2 so that the user can tell a missing folder from a missing file. codeOf in
    // textfile.cpp tests the folder first for that reason.
    case 3:
        return QStringLiteral("Stasjonen eller mappen fins ikke");
    case 4:
        return QStringLiteral("For mange filer åpne");
    // Covers more than access rights: a path that names a folder (EISDIR) and a read-only file
    // system (EROFS) are also turned into 5 by IoCodeFromErrno.
    case 5:
        return QStringLiteral("Ikke tilgang til fil/mappe");
    case 6:
        return QStringLiteral("Feil filhandtering");
    case 7:
        return QStringLiteral("Kontrollblokker i minnet er ødelagt");
    case 8:
        return QStringLiteral("Ikke nok internminne");
    case 9:
        return QStringLiteral("Feil adresse til blokk i minne");
    case 10:
        return QStringLiteral("Feil i systeminformasjon");
    case 11:
        return QStringLiteral("Feil format");
    case 12:
        return QStringLiteral("Feil i filtilgangskode");
    // These numbers are not Linux errno values. EACCES is 13 there, so passing it in untranslated
    // would give this text about bad data instead of the access text of code 5.
    case 13:
        return QStringLiteral("Feil i data");
    case 14:
        return QStringLiteral("Reservert feil");
    case 15:
        return QStringLiteral("Feil stasjon");
    case 16:
        return QStringLiteral("Kan ikke fjerne denne mappen");
    case 17:
        return QStringLiteral("Kan ikke endre navn over stasjon");
    case 18:
        return QStringLiteral("ingen flere filer");
    case 19:
        return QStringLiteral("Disketten er skriverbeskyttet");
    case 20:
        return QStringLiteral("Ukjent unit");
    case 21:
        return QStringLiteral("Stasjonen er ikke klar");
    case 22:
        return QStringLiteral("Feil kommando");
    case 23:
        return QStringLiteral("CRC feil");
    case 24:
        return QStringLiteral("Feil lengde");
    case 25:
        return QStringLiteral("Søkefeil på disken");
    case 26:
        return QStringLiteral("Ikke en dos disk");
    case 27:
        return QStringLiteral("Finner ikke sektor på disk");
    // Another number that differs from errno: ENOSPC is 28 on Linux, and untranslated it would
    // tell the user that the printer is out of paper. IoCodeFromErrno turns it into 101 first.
    case 28:
        return QStringLiteral("Skriveren er tom for papir");
    case 29:
        return QStringLiteral("Skrivefeil");
    case 30:
        return QStringLiteral("Lesefeil");
    case 31:
        return QStringLiteral("Generell DOS-feil");
    case 32:
        return QStringLiteral("Sharing violation");
    case 33:
        return QStringLiteral("Lock violation");
    case 34:
        return QStringLiteral("Feil disk");
    case 35:
        return QStringLiteral("FCB ikke tilgjengelig");
    case 36:
        return QStringLiteral("Shareing buffer exceeded");
    case 37:
        return QStringLiteral("CODE PAGE MISMATCHED");
    case 38:
        return QStringLiteral("Handle EOF");
    case 39:
        return QStringLiteral("Disk full");
    // The number at the end of the text is the code itself in hexadecimal: 40 is 2 * 16 + 8, so
    // 28h. The same holds for each case up to 49, which is 31h.
    case 40:
        return QStringLiteral("UDOKUMENTERT DOS FEIL, 28h");
    case 41:
        return QStringLiteral("UDOKUMENTERT DOS FEIL, 29h");
    case 42:
        return QStringLiteral("UDOKUMENTERT DOS FEIL, 2Ah");
    case 43:
        return QStringLiteral("UDOKUMENTERT DOS FEIL, 2Bh");
    case 44:
        return QStringLiteral("UDOKUMENTERT DOS FEIL, 2Ch");
    case 45:
        return QStringLiteral("UDOKUMENTERT DOS FEIL, 2Dh");
    case 46:
        return QStringLiteral("UDOKUMENTERT DOS FEIL, 2Eh");
    case 47:
        return QStringLiteral("UDOKUMENTERT DOS FEIL, 2Fh");
    case 48:
        return QStringLiteral("UDOKUMENTERT DOS FEIL, 30h");
    case 49:
        return QStringLiteral("UDOKUMENTERT DOS FEIL, 31h");
    case 50:
        return QStringLiteral("FEILEN HAR INGEN SUPPORT");
    case 51:
        return QStringLiteral("REM NOT LIST");
    case 52:
        return QStringLiteral("DOBBELT NAVN");
    case 53:
        return QStringLiteral("BAD NETPATH");
    case 54:
        return QStringLiteral("NETTVERK MIDLERTIDIG OPPTATT");
    case 55:
        return QStringLiteral("DEVICE NOT EXIST");
    case 56:
        return QStringLiteral("FOR MANGE KOMMANDOER");
    case 57:
        return QStringLiteral("ADAP HDW ERR");
    case 58:
        return QStringLiteral("BAD NET RESP");
    case 59:
        return QStringLiteral("UVENTET FEIL PÅ NETTET");
    case 60:
        return QStringLiteral("BAD REM ADAP");
    case 61:
        return QStringLiteral("SKRIVERKØEN ER FULL");
    case 62:
        return QStringLiteral("NO SPOOL SPACE");
    case 63:
        return QStringLiteral("UTSKRIFT AVBRUTT");
    case 64:
        return QStringLiteral("NAVN PÅ NETT ER SLETTET");
    case 65:
        return QStringLiteral("INGEN ADGANG TIL NETT");
    case 66:
        return QStringLiteral("BAD DEVICE TYPE");
    case 67:
        return QStringLiteral("FEIL NAVN PÅ NETTET");
    case 68:
        return QStringLiteral("FOR MANGE NAVN");
    case 69:
        return QStringLiteral("FOR MANGE SESJONER");
    case 70:
        return QStringLiteral("SHARING PAUSED");
    case 71:
        return QStringLiteral("FORESPØRSEL IKKE AKSEPTERT");
    case 72:
        return QStringLiteral("REDIR PAUSED");
    // Here too the suffix is the code in hexadecimal, 73 being 4 * 16 + 9, or 49h, and it runs on
    // to 79 as 4Fh.
    case 73:
        return QStringLiteral("UDOKUMENTERT DOSFEIL, 49h");
    case 74:
        return QStringLiteral("UDOKUMENTERT DOSFEIL, 4Ah");
    case 75:
        return QStringLiteral("UDOKUMENTERT DOSFEIL, 4Bh");
    case 76:
        return QStringLiteral("UDOKUMENTERT DOSFEIL, 4Ch");
    case 77:
        return QStringLiteral("UDOKUMENTERT DOSFEIL, 4Dh");
    case 78:
        return QStringLiteral("UDOKUMENTERT DOSFEIL, 4Eh");
    case 79:
        return QStringLiteral("UDOKUMENTERT DOSFEIL, 4Fh");
    case 80:
        return QStringLiteral("FINNES");
    case 81:
        return QStringLiteral("DUPLIKAT FCB");
    case 82:
        return QStringLiteral("KAN IKKE LAGE");
    case 83:
        return QStringLiteral("FAIL ON INT 24h");
    case 84:
        return QStringLiteral("OUT OF STRUCTURES");
    case 85:
        return QStringLiteral("ALLEREDE TILORDNET");
    case 86:
        return QStringLiteral("UGYLDIG PASSORD");
    case 87:
        return QStringLiteral("UGYLDIG PARAMETER");
    case 88:
        return QStringLiteral("SKRIVEFEIL TIL NETT");
    case 89:
        return QStringLiteral("UDOKUMENTERT DOS FEIL, 59h");
    case 90:
        return QStringLiteral("SYSTEM KOMPONENTER IKKE HENTET");
    case 91:
        return QStringLiteral("UDOKUMENTERT DOSFEIL, 61h");
    case 92:
        return QStringLiteral("UDOKUMENTERT DOSFEIL, 62h");
    case 93:
        return QStringLiteral("UDOKUMENTERT DOSFEIL, 63h");
    case 94:
        return QStringLiteral("UDOKUMENTERT DOSFEIL, 64h");
    case 95:
        return QStringLiteral("UDOKUMENTERT DOSFEIL, 65h");
    case 96:
        return QStringLiteral("UDOKUMENTERT DOSFEIL, 66h");
    case 97:
        return QStringLiteral("UDOKUMENTERT DOSFEIL, 67h");
    case 98:
        return QStringLiteral("UDOKUMENTERT DOSFEIL, 68h");
    case 99:
        return QStringLiteral("UDOKUMENTERT DOSFEIL, 69h");
    // From 100 to 105 the codes concern the use of a file rather than finding or opening it.
    // textfile.cpp returns 100 for a failed read.
    case 100:
        return QStringLiteral("LESEFEIL I FRA DISK");
    // One text for two causes, because the text-file code uses 101 both for a write that fails and
    // for a full disk or an exceeded quota.
    case 101:
        return QStringLiteral("SKRIVEFEIL TIL DISK, ELLER DISK FULL");
    case 102:
        return QStringLiteral("FILEN ER IKKE TILORDNET FILVARIABEL");
    // This text and the next two have no subject ("is not open"), so they read as a sentence only
    // after a file name. CloseFile returns 103 for a handle that is not open, ReadLine 104 and
    // WriteLine 105.
    case 103:
        return QStringLiteral("ER IKKE ÅPEN");
    case 104:
        return QStringLiteral("ER IKKE ÅPEN FOR INNDATA");
    case 105:
        return QStringLiteral("ER IKKE ÅPEN FOR UTDATA");
    case 106:
        return QStringLiteral("FEIL I DET NUMERISKE FORMAT");
    // The run 150 to 162 covers much the same device conditions as 19 to 31, in the same order and
    // 131 higher: 19 + 131 = 150 for write protection, 28 + 131 = 159 for an empty printer. The
    // wording differs between the two runs, so conditions should be compared by code and not by
    // text.
    case 150:
        return QStringLiteral("DISKETTEN ER SKRIVEBESKYTTET");
    case 151:
        return QStringLiteral("UKJENT UNIT");
    case 152:
        return QStringLiteral("STASJONEN ER IKKE KLAR");
    case 153:
        return QStringLiteral("UKJENT KOMMANDO");
    case 154:
        return QStringLiteral("CRC FEIL I DATA");
    case 155:
        return QStringLiteral("BAD DRIVE REQUEST STRUCTURE LENGTH");
    case 156:
        return QStringLiteral("SØKEFEIL PÅ DISK");
    case 157:
        return QStringLiteral("UKJENT MEDIA TYPE");
    case 158:
        return QStringLiteral("FINNER IKKE SEKTOR PÅ DISK");
    case 159:
        return QStringLiteral("SKRIVER ER TOM FOR PAPIR");
    case 160:
        return QStringLiteral("SKRIVEFEIL TIL UTGANG");
    case 161:
        return QStringLiteral("LESEFEIL");
    case 162:
        return QStringLiteral("MASKINVARE FEIL");
    // From 200 on the texts describe faults inside a running program, such as arithmetic, memory
    // and object errors, and not devices or files.
    case 200:
        return QStringLiteral("DIVISJON MED NULL IKKE TILLATT");
    case 201:
        return QStringLiteral("VARIABEL UTENFOR GRENSEVERDI");
    case 202:
        return QStringLiteral("OVERFLYT I STAKK");
    case 203:
        return QStringLiteral("IKKE NOK INTERNMINNE TILGJENGELIG");
    case 204:
        return QStringLiteral("UGYLDIG PEKER OPERASJON");
    case 205:
        return QStringLiteral("OVERFLYT I TALL, FOR STORT TALL");
    case 206:
        return QStringLiteral("UNDERFLYT I MATTEPROSESSOR");
    case 207:
        return QStringLiteral("UGYLDIG REGNEOPERASJON");
    case 208:
        return QStringLiteral("OVERLAGRING ER IKKE KLARGJORT");
    case 209:
        return QStringLiteral("LESEFEIL I FRA OVERLAGRINGSFIL");
    case 210:
        return QStringLiteral("OBJEKTET ER IKKE INITIALISERT");
    case 211:
        return QStringLiteral("FORSØK PÅ Å KALLE OPP EN ABSTRAKT VIRITUELL METODE");
    case 212:
        return QStringLiteral("STREM REGISTRATION ERROR");
    case 213:
        return QStringLiteral("COLLECTION INDEX OUT OF RANGE");
    case 214:
        return QStringLiteral("COLLECTION OVERFLOW ERROR");
    case 215:
        return QStringLiteral("REGNEFEIL, OVERFLYT");
    case 216:
        return QStringLiteral("GENERELL BESKYTTELSE FEIL");
    // A null QString, for which isEmpty() is true. Success (0) ends here just like an unknown code
    // such as 107, so an empty text does not prove that an operation went well; the code itself
    // has to be tested.
    default:
        return {};
    }
}

} // namespace orvika::core::foundation
