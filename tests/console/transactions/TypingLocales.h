#pragma once

// The locales a number is typed in (comma and dot), and a scope that makes one the default.

#include <QList>
#include <QLocale>

class TLocaleScope {
public:
    explicit TLocaleScope(const QLocale &Locale) : FOld(QLocale()) { QLocale::setDefault(Locale); }
    ~TLocaleScope() { QLocale::setDefault(FOld); }
    TLocaleScope(const TLocaleScope &) = delete;
    TLocaleScope &operator=(const TLocaleScope &) = delete;

private:
    QLocale FOld;
};

inline const QList<QLocale> TypingLocales{QLocale(QLocale::Polish, QLocale::Poland),
                                          QLocale(QLocale::English, QLocale::UnitedStates)};
