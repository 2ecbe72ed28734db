#pragma once
// The time seam: now, and the passing of time during waits. The real clock sleeps; the test
// clock advances at once, so that the 15- and 60-second retry loops run in milliseconds.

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

/// A clock that never sleeps: pauses move it forward at once, and every reading moves it a
/// little too, so that a loop that only watches the clock still comes to its end.
class RelogioTeste : public Relogio {
public:
    explicit RelogioTeste(QDateTime inicio = QDateTime(QDate(2026, 1, 2), QTime(10, 30, 0)),
                          double passoPorLeitura = 0.01)
        : inicio_(std::move(inicio)), passo_(passoPorLeitura) {}
    QDateTime agora() override { return inicio_.addMSecs(static_cast<qint64>(t_ * 1000.0)); }
    double segundos() override { return t_ += passo_; }
    void pausar(double segundos) override { t_ += segundos; }
    void avancar(double segundos) { t_ += segundos; }
    double decorrido() const { return t_; }

private:
    QDateTime inicio_;
    double passo_;
    double t_ = 0;
};

}  // namespace vvz
