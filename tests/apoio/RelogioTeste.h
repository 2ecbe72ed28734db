#pragma once
// The clock as tests play it: the 15- and 60-second retry loops of the runs pass in
// milliseconds, and time stamps are fixed.

#include "base/Relogio.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <utility>

namespace vvz {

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
