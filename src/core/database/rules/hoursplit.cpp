/*
 * Divides the clock hours of one day into ordinary, 50 % and 100 % hours. SplitHours first shares
 * out the gross hours by weekday and limits, then takes the pauses off the part they fall in, and
 * last moves a negative part back to the ordinary hours. Comparing times as text works because
 * "hh:mm" with leading zeros sorts in time order.
 */
#include "hoursplit.h"

namespace orvika::core::database {

namespace {

const QString kEvening = QStringLiteral("21:00");
const QString kSaturdayNoon = QStringLiteral("12:00");
constexpr double kOrdinaryPerDay = 8;
constexpr double kAt50BeforeAt100 = 5;
constexpr double kSaturdayAt50 = 4;

double part(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

} // namespace

// Reads two characters from position 0 and two from position 3: "07:30" gives 7 + 30/60 = 7.5.
double ClockHours(const QString& clock) {
    return part(clock.mid(0, 2)) + part(clock.mid(3, 2)) / 60.0;
}

HourSplit SplitHours(const QString& from, const QString& to, const QDate& date,
                     const WorkTimeValues& work) {
    double o = ClockHours(to) - ClockHours(from);
    double f = 0;
    double h = 0;
    const QString& end = work.endOfDay;

    // Deducts every pause that `inside` accepts from `amount`.
    auto deduct = [&work](double& amount, auto inside) {
        // Only the start of a pause is tested, and its whole length in minutes comes off.
        // pauseLength needs an entry for each pauseStart.
        for (size_t k = 0; k < work.pauseStart.size(); ++k) {
            const QString& p = work.pauseStart[k];
            if (!p.isEmpty() && inside(p))
                amount -= work.pauseLength[k] / 60.0;
        }
    };

    const int day = date.dayOfWeek();
    if (day == Qt::Sunday) {
        deduct(o, [&](const QString& p) { return from < p && to > p; });
        h = o;
        o = 0;
        f = 0;
    } else if (day == Qt::Saturday) {
        f = o;
        o = 0;
        QString t = to;
        // 08:00 to 14:00 is 6 hours: 4 at 50 % and 2 at 100 %.
        if (f > kSaturdayAt50) {
            h = f - kSaturdayAt50;
            f = kSaturdayAt50;
            t = kSaturdayNoon;
        } else {
            h = 0;
        }
        deduct(f, [&](const QString& p) { return from < p && t > p; });
        deduct(h, [&](const QString& p) { return kSaturdayNoon < p && to > p; });
    } else {
        if (from >= kEvening) {
            h = o;
            f = 0;
            o = 0;
        }
        if (from >= end) {
            f = o;
            o = 0;
        }
        // With the day ending 16:00, 07:00 to 22:00 is 15 hours: 8 ordinary and 7 over, of which 5
        // stay at 50 % and 2 go to 100 %.
        if (o > kOrdinaryPerDay) {
            f = o - kOrdinaryPerDay;
            o = kOrdinaryPerDay;
        }
        if (f > kAt50BeforeAt100) {
            h = f - kAt50BeforeAt100;
            f = kAt50BeforeAt100;
        }
        // Pauses within working time come off the ordinary hours.
        const QString workTo = to > end ? end : to;
        deduct(o, [&](const QString& p) { return from < p && workTo > p; });
        // Evening pauses come off the 50 % part, night pauses off the 100 % part.
        QString eveningFrom = from;
        if (to > end) {
            if (from < end)
                eveningFrom = end;
            const QString eveningTo = to > kEvening ? kEvening : to;
            deduct(f, [&](const QString& p) { return eveningFrom <= p && eveningTo >= p; });
        }
        if (to > kEvening) {
            const QString nightFrom = eveningFrom < kEvening ? kEvening : eveningFrom;
            deduct(h, [&](const QString& p) { return nightFrom <= p && to >= p; });
        }
    }
    // With the day ending 16:00, 12:00 to 18:00 is 6 ordinary hours; a 30-minute pause at 17:00
    // makes f -0.5, which leaves 5.5 and 0.
    if (f < 0) {
        o += f;
        f = 0;
    }
    if (h < 0) {
        o += h;
        h = 0;
    }
    return {o, f, h};
}

} // namespace orvika::core::database
