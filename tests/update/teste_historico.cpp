// The history of a run: its exact text, entry by entry, the cut of a long history and the
// signals the window and the console follow.

#include "Impressao.h"
#include "RelogioTeste.h"
#include "update/Historico.h"

#include <gtest/gtest.h>
#include <QStringList>

using namespace vvz;

namespace {

// Tests drive Historico with a test clock fixed to a chosen moment and compare the exact text it
// builds. Each pHistorico call writes line breaks before, an optional timestamp, tabs, the text
// and line breaks after, with every break as CR LF. A history of 20000 characters or more is cut
// to a header and its last 1000 characters before the next entry goes in. The alterado signal
// carries the whole text after each change and acrescentado carries only the new entry. reescrito
// carries the text each time the line written by pHistoricoEmCurso changes in place. relogioEm
// builds the clock from day, month, year and time.
RelogioTeste relogioEm(int dia, int mes, int ano, int h, int m, int s) {
    return RelogioTeste(QDateTime(QDate(ano, mes, dia), QTime(h, m, s)));
}

}  // namespace

// Replays a full update run. The first entry has no break before it, so its line starts the text,
// and each " Ok", with no breaks or tabs, lands at the end of the line it finishes.
TEST(Historico, ARunGivesTheSuiteLayoutByteForByte) {
    RelogioTeste relogio = relogioEm(10, 3, 2017, 14, 32, 51);
    Historico h(relogio);
    const auto ok = [&] { h.pHistorico(0, 0, 0, false, QStringLiteral(" Ok")); };

    h.pHistorico(0, 0, 0, true, QStringLiteral("INICIANDO AS ATUALIZAÇÕES"));
    // The one break after this entry and the one break before >Magnus< add up to the empty line
    // between them.
    h.pHistorico(2, 1, 0, false, QStringLiteral(">>> ATUALIZANDO OS PROGRAMAS <<<"));
    h.pHistorico(1, 0, 0, false, QStringLiteral(">Magnus<"));
    h.pHistorico(1, 0, 1, false, QStringLiteral("Local: C:\\Talvo\\Talvo.exe"));
    h.pHistorico(1, 0, 2, false, QStringLiteral("Fazendo o backup do arquivo..."));
    ok();
    h.pHistorico(1, 0, 2, false, QStringLiteral("Atualizando o arquivo..."));
    ok();
    h.pHistorico(1, 0, 1, false, QStringLiteral("Local: C:\\Talvo\\Preparo.exe"));
    h.pHistorico(1, 0, 2, false, QStringLiteral("Fazendo o backup do arquivo..."));
    ok();
    h.pHistorico(1, 0, 2, false, QStringLiteral("Atualizando o arquivo..."));
    ok();
    h.pHistorico(1, 0, 1, false, QStringLiteral("Local: C:\\Talvo\\Dlls\\TalvoRel.dll"));
    h.pHistorico(1, 0, 2, false, QStringLiteral("Atualizando o arquivo..."));
    ok();
    // 14 seconds on from 14:32:51 gives the 14:33:05 stamped on the closing line.
    relogio.avancar(14);
    h.pHistorico(2, 0, 0, true, QStringLiteral("FIM DAS ATUALIZAÇÕES"));

    const QStringList linhas{
        QStringLiteral("10/03/2017 14:32:51   INICIANDO AS ATUALIZAÇÕES"),
        QString(),
        QStringLiteral(">>> ATUALIZANDO OS PROGRAMAS <<<"),
        QString(),
        QStringLiteral(">Magnus<"),
        QStringLiteral("\tLocal: C:\\Talvo\\Talvo.exe"),
        QStringLiteral("\t\tFazendo o backup do arquivo... Ok"),
        QStringLiteral("\t\tAtualizando o arquivo... Ok"),
        QStringLiteral("\tLocal: C:\\Talvo\\Preparo.exe"),
        QStringLiteral("\t\tFazendo o backup do arquivo... Ok"),
        QStringLiteral("\t\tAtualizando o arquivo... Ok"),
        QStringLiteral("\tLocal: C:\\Talvo\\Dlls\\TalvoRel.dll"),
        QStringLiteral("\t\tAtualizando o arquivo... Ok"),
        QString(),
        QStringLiteral("10/03/2017 14:33:05   FIM DAS ATUALIZAÇÕES"),
    };
    // The expected lines are joined with CR LF only, so the text has no break at its very end.
    EXPECT_EQ(h.texto(), linhas.join(QStringLiteral("\r\n")));

    // limpar leaves a truly empty text, not one holding breaks.
    h.limpar();
    EXPECT_EQ(h.texto(), QString());
}

TEST(Historico, BlankLinesTabsAndTimeStamp) {
    RelogioTeste relogio = relogioEm(1, 2, 2024, 9, 5, 7);
    Historico h(relogio);
    // Breaks before come ahead of everything and breaks after follow the text: 2 and 1 give two CR
    // LF, the text, then one CR LF.
    h.pHistorico(2, 1, 0, false, QStringLiteral("texto"));
    EXPECT_EQ(h.texto(), QStringLiteral("\r\n\r\ntexto\r\n"));

    h.limpar();
    // The stamp, as dd/MM/yyyy HH:mm:ss and three spaces, comes before the tabs, so indenting
    // never moves it.
    h.pHistorico(0, 2, 3, true, QStringLiteral("x"));
    EXPECT_EQ(h.texto(), QStringLiteral("01/02/2024 09:05:07   \t\t\tx\r\n\r\n"));

    // An afternoon hour in 24-hour form.
    h.limpar();
    // 8 × 3600 seconds move 09:05:07 to 17:05:07, which a 12-hour format would print as 05.
    relogio.avancar(8 * 3600);
    h.pHistorico(0, 0, 0, true, QString());
    EXPECT_EQ(h.texto(), QStringLiteral("01/02/2024 17:05:07   "));
}

TEST(Historico, ALongHistoryKeepsOnlyItsTailBeforeTheNextEntry) {
    RelogioTeste relogio;
    Historico h(relogio);
    // Lines of varying content, so that the tail kept can be told from any other stretch.
    QString longo;
    // Numbered lines are appended until there are at least 19999 characters, then trimmed to
    // exactly that, so one more character brings the text to the 20000 that triggers the cut.
    for (int i = 0; longo.size() < 19999; ++i) longo += QStringLiteral("linha %1\r\n").arg(i);
    longo.truncate(19999);

    h.pHistorico(0, 0, 0, false, longo);
    h.pHistorico(0, 0, 0, false, QStringLiteral("A"));  // 19999 characters: not cut
    EXPECT_EQ(h.texto(), longo + QStringLiteral("A"));

    QStringList alteracoes, entradas;
    QObject::connect(&h, &Historico::alterado, [&](const QString& t) { alteracoes << t; });
    QObject::connect(&h, &Historico::acrescentado, [&](const QString& e) { entradas << e; });
    h.pHistorico(1, 0, 0, false, QStringLiteral("B"));  // 20000 characters: cut first
    // The cut keeps the last 1000 of the 20000 characters under a header and a blank line, and the
    // new entry, with its own break before, follows them.
    const QString esperado = QStringLiteral("CONTINUAÇÃO ...\r\n\r\n") +
                             (longo + QStringLiteral("A")).right(1000) + QStringLiteral("\r\nB");
    EXPECT_EQ(h.texto(), esperado);
    // The cut and the entry together raise a single alterado, carrying the final text.
    EXPECT_EQ(alteracoes, QStringList{esperado});
    // The header is not part of the entry reported by acrescentado.
    EXPECT_EQ(entradas, QStringList{QStringLiteral("\r\nB")});
}

TEST(Historico, SignalsCarryTheWholeTextAndTheEntry) {
    RelogioTeste relogio;
    Historico h(relogio);
    QStringList alteracoes, entradas;
    QObject::connect(&h, &Historico::alterado, [&](const QString& t) { alteracoes << t; });
    QObject::connect(&h, &Historico::acrescentado, [&](const QString& e) { entradas << e; });

    h.pHistorico(0, 0, 0, false, QStringLiteral("um"));
    h.pHistorico(1, 0, 1, false, QStringLiteral("dois"));
    // limpar reports the empty text through alterado but adds no entry.
    h.limpar();

    // Each entry arrives with its own breaks and tabs, so joining the entries rebuilds the text.
    EXPECT_EQ(entradas, (QStringList{QStringLiteral("um"), QStringLiteral("\r\n\tdois")}));
    EXPECT_EQ(alteracoes,
              (QStringList{QStringLiteral("um"), QStringLiteral("um\r\n\tdois"), QString()}));
}

// A wait's line is rewritten in place: the window sees one line change, the console gets only
// its last form, and a line taken out leaves the history as it was, the cut included.
TEST(Historico, AnEntryInProgressIsRewrittenInPlace) {
    RelogioTeste relogio;
    Historico h(relogio);
    QStringList alteracoes, reescritas, entradas;
    QObject::connect(&h, &Historico::alterado, [&](const QString& t) { alteracoes << t; });
    QObject::connect(&h, &Historico::reescrito, [&](const QString& t) { reescritas << t; });
    QObject::connect(&h, &Historico::acrescentado, [&](const QString& e) { entradas << e; });

    // The break after the title ends its line, so the in-progress entry, with no break of its own,
    // starts the next line.
    h.pHistorico(0, 1, 0, false, QStringLiteral("titulo"));
    for (int s : {0, 1, 1, 2})
        h.pHistoricoEmCurso(0, 1, QStringLiteral("Descompactando P.EXE ... %1 s").arg(s));
    // Four writes leave one line holding only the last text, and emCurso stays true until an
    // ordinary entry follows.
    EXPECT_TRUE(h.emCurso());
    EXPECT_EQ(h.texto(), QStringLiteral("titulo\r\n\tDescompactando P.EXE ... 2 s"));
    // An ordinary entry settles the line in progress: the line is kept and " Ok" joins it.
    h.pHistorico(0, 0, 0, false, QStringLiteral(" Ok"));
    EXPECT_FALSE(h.emCurso());
    // The same second twice is no change.
    EXPECT_EQ(reescritas.size(), 2);
    // The line in progress reaches acrescentado once, in its final form, only when the next entry
    // settles it; its first write raised no reescrito.
    EXPECT_EQ(entradas, (QStringList{QStringLiteral("titulo\r\n"),
                                     QStringLiteral("\tDescompactando P.EXE ... 2 s"),
                                     QStringLiteral(" Ok")}));
    EXPECT_EQ(entradas.join(QString()), h.texto());

    // A wait for a file in use shows under its step and goes when it ends.
    const QString antes = h.texto();
    // The in-progress entry has its own breaks and tabs: 1 and 3 give a CR LF and three tabs after
    // the settled text.
    h.pHistoricoEmCurso(1, 3, QStringLiteral("Aguardando ... 1 s"));
    h.pHistoricoEmCurso(1, 3, QStringLiteral("Aguardando ... 2 s"));
    EXPECT_EQ(h.texto(), antes + QStringLiteral("\r\n\t\t\tAguardando ... 2 s"));
    // pDescartarEmCurso removes the line and reports the restored text through reescrito.
    h.pDescartarEmCurso();
    EXPECT_EQ(h.texto(), antes);
    EXPECT_EQ(reescritas.last(), antes);
    // The discarded line never reached acrescentado, so the entries still add up to the text.
    h.pHistorico(0, 0, 0, false, QStringLiteral("!"));
    EXPECT_EQ(entradas.join(QString()), h.texto());
    EXPECT_EQ(alteracoes.last(), h.texto());

    // The cut comes before the entry in progress is first written, never under it.
    QString longo;
    while (longo.size() < 20000) longo += QStringLiteral("linha\r\n");
    h.limpar();
    h.pHistorico(0, 0, 0, false, longo);
    // The history already holds 20000 characters or more, so the first in-progress write cuts it
    // before writing.
    h.pHistoricoEmCurso(1, 0, QStringLiteral("espera 1"));
    ASSERT_TRUE(h.texto().startsWith(QStringLiteral("CONTINUAÇÃO ...")));
    // A longer rewrite does not cut again: the same line is replaced after the kept tail.
    h.pHistoricoEmCurso(1, 0, QStringLiteral("espera 22"));
    EXPECT_TRUE(h.texto().endsWith(QStringLiteral("linha\r\n\r\nespera 22")));
    // limpar also ends the entry in progress, so the next one starts with nothing before it.
    h.limpar();
    EXPECT_FALSE(h.emCurso());
    h.pHistoricoEmCurso(0, 0, QStringLiteral("x"));
    EXPECT_EQ(h.texto(), QStringLiteral("x"));
}
