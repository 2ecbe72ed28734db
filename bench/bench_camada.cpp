// The data-access layer's costs: the per-user copy of a front-end file (a snapshot through the
// engine's backup, swapped in) against a plain copy of the same bytes, a whole definition of a
// file database, one entry of the error log, a schema queue of 200 items run twice (the second
// run finds every item in the record of applied items), and a million rows read by the data
// tool's consultar against the sqlite3 command-line tool on the same file (wall time and peak
// resident memory of each process). Usage: bench_camada [MB] [entries] [rows]

#include "AmbienteDeTeste.h"
#include "data/Camada_BaseDados.h"
#include "data/TratamentoErro.h"
#include "engine/Banco.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace vvz;

namespace {

double ms(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

struct Processo {
    double segundos = 0;
    long picoKb = 0;
    int codigo = -1;
};

/// Runs a program with its output thrown away; its wall time and peak memory from wait4.
Processo rodar(const QStringList& argumentos) {
    std::vector<QByteArray> guardados;
    for (const QString& a : argumentos) guardados.push_back(a.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& a : guardados) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    QElapsedTimer t;
    t.start();
    const pid_t pid = fork();
    if (pid == 0) {
        const int nulo = open("/dev/null", O_WRONLY);
        dup2(nulo, STDOUT_FILENO);
        dup2(nulo, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    Processo p;
    int estado = 0;
    rusage uso{};
    if (pid < 0 || wait4(pid, &estado, 0, &uso) != pid) return p;
    p.segundos = static_cast<double>(t.nsecsElapsed()) / 1e9;
    p.picoKb = uso.ru_maxrss;
    p.codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    return p;
}

/// The median of five runs by time, with the highest peak of memory among them.
Processo mediana(const QStringList& argumentos) {
    std::vector<Processo> v;
    for (int i = 0; i < 5; ++i) v.push_back(rodar(argumentos));
    std::sort(v.begin(), v.end(),
              [](const Processo& a, const Processo& b) { return a.segundos < b.segundos; });
    Processo m = v[v.size() / 2];
    for (const Processo& p : v) {
        m.picoKb = std::max(m.picoKb, p.picoKb);
        if (p.codigo != 0) m.codigo = p.codigo;
    }
    return m;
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

    // A million rows of four columns, as a sales table holds them.
    const int linhas = argc > 3 ? std::atoi(argv[3]) : 1000000;
    const QString grande = t.em(QStringLiteral("grande.mdb"));
    if (motor::criarArquivo(
            grande, senha,
            {QStringLiteral("CREATE TABLE VENDAS (CODIGO INTEGER, PRODUTO TEXT, VALOR REAL, DATA "
                            "REAL)"),
             QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE "
                            "n < %1) INSERT INTO VENDAS SELECT n, 'Produto número ' || n, n * "
                            "1.25, 45000 + n % 3650 FROM s")
                 .arg(linhas)})) {
        std::fprintf(stderr, "could not create the large file\n");
        return 1;
    }
    const QString sql = QStringLiteral("SELECT * FROM VENDAS");
    const Processo nosso =
        mediana({QStringLiteral(VVZ_FERRAMENTA_DADOS), QStringLiteral("consultar"), grande, sql,
                 QStringLiteral("--senha"), senha});
    const Processo referencia = mediana({QStringLiteral("sqlite3"), grande, sql});
    if (nosso.codigo != 0 || referencia.codigo != 0) {
        std::fprintf(stderr, "a read failed (consultar %d, sqlite3 %d)\n", nosso.codigo,
                     referencia.codigo);
        return 1;
    }
    std::printf(
        "read of %d rows: consultar %.2f s, %.1f MB peak; sqlite3 %.2f s, %.1f MB peak; "
        "time ratio %.2f\n",
        linhas, nosso.segundos, static_cast<double>(nosso.picoKb) / 1024.0, referencia.segundos,
        static_cast<double>(referencia.picoKb) / 1024.0, nosso.segundos / referencia.segundos);
    return 0;
}
