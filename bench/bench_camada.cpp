// The data-access layer's costs: the per-user copy of a front-end file (a snapshot through the
// engine's backup, swapped in) against a plain copy of the same bytes, a whole definition of a
// file database, one entry of the error log, and a schema queue of 200 items run twice (the
// second run finds every item in the record of applied items). Usage: bench_camada [MB] [entries]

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

    // The suite runs its queues at every start: what counts is the run that has nothing to do.
    const QString base = t.em(QStringLiteral("fila.mdb"));
    if (motor::criarArquivo(base, senha,
                            {QStringLiteral("CREATE TABLE TABELA_CONFIG (MINHA_UN INTEGER, Versao "
                                            "TEXT)")})) {
        std::fprintf(stderr, "could not create the queue's file\n");
        return 1;
    }
    double tempos[2] = {0, 0};
    constexpr int kTabelas = 40;  // five items each
    for (double& tempo : tempos) {
        Camada_BaseDados camada(t.amb);
        QString local = base;
        if (!camada.BASE_Definir(local, QStringLiteral(";pwd=") + senha).ok()) return 1;
        for (int i = 0; i < kTabelas; ++i) {
            const QString tabela = QStringLiteral("TABELA_B%1").arg(i);
            camada.Est_Tabela_Criar(tabela, QStringLiteral("CODIGO LONG, NOME TEXT(50)"));
            camada.Est_Campo_Criar(tabela, QStringLiteral("VALOR CURRENCY"));
            camada.Est_Campo_AlterarNome(tabela, QStringLiteral("VALOR"), QStringLiteral("PRECO"));
            camada.Est_Campo_AlterarTamanho(tabela, QStringLiteral("NOME"), 80);
            camada.Est_Indice_Criar(tabela, QStringLiteral("CODIGO"),
                                    QStringLiteral("PorCodigo%1").arg(i), false, false);
        }
        c.restart();
        const bool ok = camada.ESTRUTURA_Executar(false);
        tempo = ms(c);
        if (!ok) {
            std::fprintf(stderr, "the queue failed: %s\n", qUtf8Printable(camada.ErroDescricao));
            return 1;
        }
    }
    std::printf("schema queue of %d items: first run %.1f ms, second run %.1f ms\n", kTabelas * 5,
                tempos[0], tempos[1]);
    return 0;
}
