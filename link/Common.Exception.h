#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Base of every failure the programs raise: one class per failure kind derives from it directly and carries
// the (translated) message text shown to the user.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}

    const QString &Message() const noexcept { return FMessage; }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// Declares a failure class that adds nothing to its base but its type.
#define HALVOR_DECLARE_EXCEPTION(Name, Base)                                                                 \
    class Name : public Base {                                                                               \
    public:                                                                                                  \
        using Base::Base;                                                                                    \
    }
