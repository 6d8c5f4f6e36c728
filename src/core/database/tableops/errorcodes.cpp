#include "errorcodes.h"

#include <array>

namespace orvika::core::database {

namespace {

// Index = code; codes 107-149 and 163-199 have no text of their own.
constexpr std::array<const char16_t*, 217> kSystemTexts{
    u"", // 0
    u"Feil funksjonsnummer", // 1
    u"Filen fins ikke", // 2
    u"Stasjonen eller mappen fins ikke", // 3
    u"For mange filer åpne", // 4
    u"Ikke tilgang til fil/mappe", // 5
    u"Feil filhandtering", // 6
    u"Kontrollblokker i minnet er ødelagt", // 7
    u"Ikke nok internminne", // 8
    u"Feil adresse til blokk i minne", // 9
    u"Feil i systeminformasjon", // 10
    u"Feil format", // 11
    u"Feil i filtilgangskode", // 12
    u"Feil i data", // 13
    u"Reservert feil", // 14
    u"Feil stasjon", // 15
    u"Kan ikke fjerne denne mappen", // 16
    u"Kan ikke endre navn over stasjon", // 17
    u"ingen flere filer", // 18
    u"Disketten er skriverbeskyttet", // 19
    u"Ukjent unit", // 20
    u"Stasjonen er ikke klar", // 21
    u"Feil kommando", // 22
    u"CRC feil", // 23
    u"Feil lengde", // 24
    u"Søkefeil på disken", // 25
    u"Ikke en dos disk", // 26
    u"Finner ikke sektor på disk", // 27
    u"Skriveren er tom for papir", // 28
    u"Skrivefeil", // 29
    u"Lesefeil", // 30
    u"Generell DOS-feil", // 31
    u"Sharing violation", // 32
    u"Lock violation", // 33
    u"Feil disk", // 34
    u"FCB ikke tilgjengelig", // 35
    u"Shareing buffer exceeded", // 36
    u"CODE PAGE MISMATCHED", // 37
    u"Handle EOF", // 38
    u"Disk full", // 39
    u"UDOKUMENTERT DOS FEIL, 28h", // 40
    u"UDOKUMENTERT DOS FEIL, 29h", // 41
    u"UDOKUMENTERT DOS FEIL, 2Ah", // 42
    u"UDOKUMENTERT DOS FEIL, 2Bh", // 43
    u"UDOKUMENTERT DOS FEIL, 2Ch", // 44
    u"UDOKUMENTERT DOS FEIL, 2Dh", // 45
    u"UDOKUMENTERT DOS FEIL, 2Eh", // 46
    u"UDOKUMENTERT DOS FEIL, 2Fh", // 47
    u"UDOKUMENTERT DOS FEIL, 30h", // 48
    u"UDOKUMENTERT DOS FEIL, 31h", // 49
    u"FEILEN HAR INGEN SUPPORT", // 50
    u"REM NOT LIST", // 51
    u"DOBBELT NAVN", // 52
    u"BAD NETPATH", // 53
    u"NETTVERK MIDLERTIDIG OPPTATT", // 54
    u"DEVICE NOT EXIST", // 55
    u"FOR MANGE KOMMANDOER", // 56
    u"ADAP HDW ERR", // 57
    u"BAD NET RESP", // 58
    u"UVENTET FEIL PÅ NETTET", // 59
    u"BAD REM ADAP", // 60
    u"SKRIVERKØEN ER FULL", // 61
    u"NO SPOOL SPACE", // 62
    u"UTSKRIFT AVBRUTT", // 63
    u"NAVN PÅ NETT ER SLETTET", // 64
    u"INGEN ADGANG TIL NETT", // 65
    u"BAD DEVICE TYPE", // 66
    u"FEIL NAVN PÅ NETTET", // 67
    u"FOR MANGE NAVN", // 68
    u"FOR MANGE SESJONER", // 69
    u"SHARING PAUSED", // 70
    u"FORESPØRSEL IKKE AKSEPTERT", // 71
    u"REDIR PAUSED", // 72
    u"UDOKUMENTERT DOSFEIL, 49h", // 73
    u"UDOKUMENTERT DOSFEIL, 4Ah", // 74
    u"UDOKUMENTERT DOSFEIL, 4Bh", // 75
    u"UDOKUMENTERT DOSFEIL, 4Ch", // 76
    u"UDOKUMENTERT DOSFEIL, 4Dh", // 77
    u"UDOKUMENTERT DOSFEIL, 4Eh", // 78
    u"UDOKUMENTERT DOSFEIL, 4Fh", // 79
    u"FINNES", // 80
    u"DUPLIKAT FCB", // 81
    u"KAN IKKE LAGE", // 82
    u"FAIL ON INT 24h", // 83
    u"OUT OF STRUCTURES", // 84
    u"ALLEREDE TILORDNET", // 85
    u"UGYLDIG PASSORD", // 86
    u"UGYLDIG PARAMETER", // 87
    u"SKRIVEFEIL TIL NETT", // 88
    u"UDOKUMENTERT DOS FEIL, 59h", // 89
    u"SYSTEM KOMPONENTER IKKE HENTET", // 90
    u"UDOKUMENTERT DOSFEIL, 61h", // 91
    u"UDOKUMENTERT DOSFEIL, 62h", // 92
    u"UDOKUMENTERT DOSFEIL, 63h", // 93
    u"UDOKUMENTERT DOSFEIL, 64h", // 94
    u"UDOKUMENTERT DOSFEIL, 65h", // 95
    u"UDOKUMENTERT DOSFEIL, 66h", // 96
    u"UDOKUMENTERT DOSFEIL, 67h", // 97
    u"UDOKUMENTERT DOSFEIL, 68h", // 98
    u"UDOKUMENTERT DOSFEIL, 69h", // 99
    u"LESEFEIL I FRA DISK", // 100
    u"SKRIVEFEIL TIL DISK, ELLER DISK FULL", // 101
    u"FILEN ER IKKE TILORDNET FILVARIABEL", // 102
    u"ER IKKE ÅPEN", // 103
    u"ER IKKE ÅPEN FOR INNDATA", // 104
    u"ER IKKE ÅPEN FOR UTDATA", // 105
    u"FEIL I DET NUMERISKE FORMAT", // 106
    u"", // 107
    u"", // 108
    u"", // 109
    u"", // 110
    u"", // 111
    u"", // 112
    u"", // 113
    u"", // 114
    u"", // 115
    u"", // 116
    u"", // 117
    u"", // 118
    u"", // 119
    u"", // 120
    u"", // 121
    u"", // 122
    u"", // 123
    u"", // 124
    u"", // 125
    u"", // 126
    u"", // 127
    u"", // 128
    u"", // 129
    u"", // 130
    u"", // 131
    u"", // 132
    u"", // 133
    u"", // 134
    u"", // 135
    u"", // 136
    u"", // 137
    u"", // 138
    u"", // 139
    u"", // 140
    u"", // 141
    u"", // 142
    u"", // 143
    u"", // 144
    u"", // 145
    u"", // 146
    u"", // 147
    u"", // 148
    u"", // 149
    u"DISKETTEN ER SKRIVEBESKYTTET", // 150
    u"UKJENT UNIT", // 151
    u"STASJONEN ER IKKE KLAR", // 152
    u"UKJENT KOMMANDO", // 153
    u"CRC FEIL I DATA", // 154
    u"BAD DRIVE REQUEST STRUCTURE LENGTH", // 155
    u"SØKEFEIL PÅ DISK", // 156
    u"UKJENT MEDIA TYPE", // 157
    u"FINNER IKKE SEKTOR PÅ DISK", // 158
    u"SKRIVER ER TOM FOR PAPIR", // 159
    u"SKRIVEFEIL TIL UTGANG", // 160
    u"LESEFEIL", // 161
    u"MASKINVARE FEIL", // 162
    u"", // 163
    u"", // 164
    u"", // 165
    u"", // 166
    u"", // 167
    u"", // 168
    u"", // 169
    u"", // 170
    u"", // 171
    u"", // 172
    u"", // 173
    u"", // 174
    u"", // 175
    u"", // 176
    u"", // 177
    u"", // 178
    u"", // 179
    u"", // 180
    u"", // 181
    u"", // 182
    u"", // 183
    u"", // 184
    u"", // 185
    u"", // 186
    u"", // 187
    u"", // 188
    u"", // 189
    u"", // 190
    u"", // 191
    u"", // 192
    u"", // 193
    u"", // 194
    u"", // 195
    u"", // 196
    u"", // 197
    u"", // 198
    u"", // 199
    u"DIVISJON MED NULL IKKE TILLATT", // 200
    u"VARIABEL UTENFOR GRENSEVERDI", // 201
    u"OVERFLYT I STAKK", // 202
    u"IKKE NOK INTERNMINNE TILGJENGELIG", // 203
    u"UGYLDIG PEKER OPERASJON", // 204
    u"OVERFLYT I TALL, FOR STORT TALL", // 205
    u"UNDERFLYT I MATTEPROSESSOR", // 206
    u"UGYLDIG REGNEOPERASJON", // 207
    u"OVERLAGRING ER IKKE KLARGJORT", // 208
    u"LESEFEIL I FRA OVERLAGRINGSFIL", // 209
    u"OBJEKTET ER IKKE INITIALISERT", // 210
    u"FORSØK PÅ Å KALLE OPP EN ABSTRAKT VIRITUELL METODE", // 211
    u"STREM REGISTRATION ERROR", // 212
    u"COLLECTION INDEX OUT OF RANGE", // 213
    u"COLLECTION OVERFLOW ERROR", // 214
    u"REGNEFEIL, OVERFLYT", // 215
    u"GENERELL BESKYTTELSE FEIL", // 216
};

constexpr std::array<const char16_t*, 5> kClientTexts{
    u"Server kan ikke lukkes",                                         // 4097
    u"Finner ikke server",                                             // 4098
    u"Sesjon kan ikke startes, sjekk innstillinger til databaseserver", // 4099
    u"Kan ikke åpne tabell",                                           // 4100
    u"Databasen finnes ikke",                                          // 4101
};

constexpr std::array<const char16_t*, 12> kEngineTexts{
    u"Key violation",                              // 9729
    u"Min val check failed",                       // 9730
    u"Max val check failed",                       // 9731
    u"Field value required",                       // 9732
    u"Master record missing",                      // 9733
    u"Cannot MODIFY or DELETE this Master record", // 9734
    u"Master Table Level is incorrect",            // 9735
    u"Field value out of lookup tbl range",        // 9736
    u"Lookup Table Open failed",                   // 9737
    u"Detail Table Open failed",                   // 9738
    u"Master Table Open failed",                   // 9739
    u"Field is blank",                             // 9740
};

} // namespace

ErrorFamily ErrorFamilyOf(int code) {
    if (code >= kFirstSystemCode && code <= kLastSystemCode)
        return ErrorFamily::System;
    if (code >= kFirstClientCode && code <= kLastClientCode)
        return ErrorFamily::Client;
    if (code >= kFirstEngineCode && code <= kLastEngineCode)
        return ErrorFamily::Engine;
    return ErrorFamily::Other;
}

QString ErrorSource(int code) {
    switch (ErrorFamilyOf(code)) {
    case ErrorFamily::System:
        return QStringLiteral("WIN/DOS");
    case ErrorFamily::Client:
        return QStringLiteral("FlashFiler");
    case ErrorFamily::Engine:
        return QStringLiteral("BDE");
    case ErrorFamily::Other:
        break;
    }
    return QString();
}

QString SystemErrorText(int code) {
    if (ErrorFamilyOf(code) != ErrorFamily::System)
        return QString();
    return QString::fromUtf16(kSystemTexts[size_t(code)]);
}

QString ClientErrorText(int code) {
    if (ErrorFamilyOf(code) != ErrorFamily::Client)
        return QString();
    return QString::fromUtf16(kClientTexts[size_t(code - kFirstClientCode)]);
}

QString EngineErrorText(int code) {
    if (ErrorFamilyOf(code) != ErrorFamily::Engine)
        return QString();
    return QString::fromUtf16(kEngineTexts[size_t(code - kFirstEngineCode)]);
}

ErrorContent MakeErrorContent(int code, const QString& message, const QString& detail) {
    ErrorContent c;
    c.code = code;
    c.mainText = message;
    c.detailText = detail;
    c.source = ErrorSource(code);
    switch (ErrorFamilyOf(code)) {
    case ErrorFamily::System:
        c.explanation = SystemErrorText(code);
        break;
    case ErrorFamily::Client:
        // The client's own text leads; what the caller said moves down a line and the
        // detail goes to the status bar.
        c.explanation = detail;
        c.detailText = message;
        c.mainText = ClientErrorText(code);
        break;
    case ErrorFamily::Engine:
        c.explanation = EngineErrorText(code);
        break;
    case ErrorFamily::Other:
        break;
    }
    return c;
}

} // namespace orvika::core::database
