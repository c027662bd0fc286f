/*
 * Holds the data of one service inspection: the serviceman's details and the date on which the
 * next inspection is due. The setters store what they are given without checking it, so validation
 * is up to the code that fills the object. The getters return references into the object, so a
 * kept reference shows later changes and must not outlive it.
 */
#pragma once

#include <QDateTime>
#include <QString>

// A service inspection as the technician registers it in the device.
class TServiceInspection {
public:
    TServiceInspection() = default;

    const QString &ServicemanID() const { return FServicemanID; }
    const QString &ServicemanPhoneNumber() const { return FServicemanPhoneNumber; }
    const QString &ServicemanForename() const { return FServicemanForename; }
    const QString &ServicemanSurname() const { return FServicemanSurname; }
    // A null date-time stands for "no date".
    const QDateTime &NextInspectionDate() const { return FNextInspectionDate; }

    void SetServicemanID(const QString &Value) { FServicemanID = Value; }
    void SetServicemanPhoneNumber(const QString &Value) { FServicemanPhoneNumber = Value; }
    void SetServicemanForename(const QString &Value) { FServicemanForename = Value; }
    void SetServicemanSurname(const QString &Value) { FServicemanSurname = Value; }
    void SetNextInspectionDate(const QDateTime &Value) { FNextInspectionDate = Value; }

private:
    QString FServicemanID;
    QString FServicemanPhoneNumber;
    QString FServicemanForename;
    QString FServicemanSurname;
    QDateTime FNextInspectionDate;
};
