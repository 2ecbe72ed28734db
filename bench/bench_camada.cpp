// The data-access layer's costs: the per-user copy of a front-end file (a snapshot through the
// engine's backup, swapped in) against a plain copy of the same bytes, a whole definition of a
// file database, and one entry of the error log. Usage: bench_camada [MB] [entries]

#include "AmbienteDeTeste.h"
#include "data/Camada_BaseDados.h"
#include "data/TratamentoErro.h"
#include "engine/Banco.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <cstdio>
#include <cstdlib>

using namespace vvz;

namespace {

double ms(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int megas = argc > 1 ? std::atoi(argv[1]) : 20;
    const int entradas = argc > 2 ? std::atoi(argv[2]) : 2000;
    teste::AmbienteDeTeste t;
    mod_TratamentoErro().PastaSistema = t.dir.path();
    const QString senha = t.amb.config.senhaSuite();
    const QString origem = t.em(QStringLiteral("frente.mdb"));
    if (motor::criarArquivo(origem, senha,
                            {QStringLiteral("CREATE TABLE TABELA_CONFIG (MINHA_UN INTEGER, Versao "
                                            "TEXT)"),
                             QStringLiteral("INSERT INTO TABELA_CONFIG VALUES (1, '11.0.1')"),
                             QStringLiteral("CREATE TABLE dados (b BLOB)")})) {
        std::fprintf(stderr, "could not create the file\n");
        return 1;
    }
    {
        Erro erro;
        auto b = motor::abrirArquivo(origem, senha, erro);
        QByteArray bloco(1024 * 1024, '\0');
        b->executar(QStringLiteral("BEGIN"), {});
        for (int i = 0; i < megas; ++i) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bloco.data()),
                                                  bloco.size() / 4);
            b->executar(QStringLiteral("INSERT INTO dados VALUES (?)"), {bloco});
        }
        b->executar(QStringLiteral("COMMIT"), {});
    }

    QElapsedTimer c;
    c.start();
    const Erro e = motor::copiarArquivo(origem, t.em(QStringLiteral("copia.mdb")));
    const double snapshot = ms(c);
    c.restart();
    QFile::copy(origem, t.em(QStringLiteral("simples.mdb")));
    const double simples = ms(c);
    std::printf("copy of a %d MB front-end: snapshot %.1f ms%s, plain copy %.1f ms\n", megas,
                snapshot, e ? " (failed)" : "", simples);

    c.restart();
    {
        Camada_BaseDados camada(t.amb);
        QString local = origem;
        camada.BASE_Definir(local, QStringLiteral(";pwd=") + senha);
    }
    std::printf("definition of a file database: %.1f ms\n", ms(c));

    c.restart();
    for (int i = 0; i < entradas; ++i)
        sub_Grava_Log(t.amb, QStringLiteral("Err"),
                      QStringLiteral("Ocorreu o erro 3022 na base de dados ;pwd=") + senha);
    std::printf("error log: %d entries, %.3f ms each\n", entradas, ms(c) / entradas);
    return 0;
}
