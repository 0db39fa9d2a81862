#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

namespace kapparo::test {

// The file of an area's half-hour generation results (エリア需給実績) that holds `day`, as the
// area's operator serves it at `japanNow` on Japan's clock: for "tohoku" its day file of `day`
// (22 columns), for the other areas the month file of `day`'s month (the common 20 columns), CR LF,
// CP932 (Tokyo: UTF-8). Every half hour up to the last one that has ended at `japanNow` has its
// figures; today's later half hours are rows of their date and time with empty figures; later days
// have no rows. Each operator's own way of writing is kept: Kyushu quotes every cell, writes
// YYYYMMDD and labels a half hour by its end (0:30 … 24:00); Kansai and Kyushu write full-width
// brackets; Hokkaido and Chubu pad dates and times with zeros; Okinawa writes H:MM:SS and decimals;
// Shikoku leaves its 地熱 cells empty.
//
// The figures are plausible and the same on every request: a sunny day everywhere (solar a bell
// from 6:00 to 18:00, the most in Kyushu), nuclear in Kansai, Shikoku and Kyushu, coal, LNG and
// oil filling the rest, a little wind; Okinawa on coal, LNG and oil alone. Kyushu curtails solar
// every day from 10:00 to 14:00, 50 to 120万kW (the half hour 10:00〜10:30: 637 MW).
// An unknown area key gives an empty array.
QByteArray sampleMixFile(const QString &areaKey, QDate day, const QDateTime &japanNow);

} // namespace kapparo::test
