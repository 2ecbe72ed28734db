#pragma once
// The time seam: now, and the passing of time during waits. The real clock sleeps; the tests
// bring a clock of their own that advances at once.

#include <QDateTime>
#include <QElapsedTimer>

namespace vvz {

class Relogio {
public:
    virtual ~Relogio() = default;
    /// The wall-clock time, for time stamps.
    virtual QDateTime agora() = 0;
    /// Seconds on a steady clock that midnight and clock changes do not move.
    virtual double segundos() = 0;
    /// Lets a short while pass (at most a fraction of a second at a time).
    virtual void pausar(double segundos) = 0;
};

class RelogioReal : public Relogio {
public:
    RelogioReal() { cronometro_.start(); }
    QDateTime agora() override { return QDateTime::currentDateTime(); }
    double segundos() override { return static_cast<double>(cronometro_.nsecsElapsed()) / 1e9; }
    void pausar(double segundos) override;

private:
    QElapsedTimer cronometro_;
};

}  // namespace vvz
