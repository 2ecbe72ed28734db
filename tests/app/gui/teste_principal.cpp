// What the main window tells the operator beyond its layout: whole texts of the panes, why a
// command is off, how a wait goes on, and a history read from the keyboard. Driven by object
// name on real databases, real packages and the stand-in site (offscreen).

#include "Arquivos.h"
#include "BaseDoUpdater.h"
#include "Capturas.h"
#include "Pacote.h"
#include "PrincipalDeTeste.h"
#include "SiteLocal.h"
#include "app/Aplicacao.h"
#include "app/gui/Principal.h"
#include "base/Nos.h"
#include "ui/gui/Padronizar.h"

#include <gtest/gtest.h>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolTip>
#include <QTreeView>
#include <functional>

using namespace vvz;
using namespace vvz::teste;

namespace {

/// With the parameter true, the start folder holds the white theme's resource; the window's
/// pictures come in both looks.
class Principal_ : public ::testing::TestWithParam<bool>, protected PrincipalDeTeste {
protected:
    void SetUp() override {
        // Nothing answers there unless a fixture starts the stand-in site.
        usarSite(dir.path(), QStringLiteral("http://127.0.0.1:9"));
        criarBase(dir.path());
        if (GetParam()) {
            QDir(dir.path()).mkpath(QStringLiteral("Dlls"));
            escrever(dir.filePath(QStringLiteral("Dlls/office2013.dll")), "recurso");
        }
        preparar();
        ASSERT_NO_FATAL_FAILURE(abrirPrincipal());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(principal.get()));
    }
    virtual void preparar() {}
    void TearDown() override { principal.reset(); }

    /// A picture's name with the theme the window took.
    QByteArray foto(const char* nome) const {
        return QByteArray(nome) + '-' + QByteArray::number(ui::globaisTema().TemaAtual);
    }

    PastaAtual atual{dir.path()};
};

/// A tooltip's text as read: in lines of the tooltips' width, so without the line breaks and
/// blanks the breaking may have taken or added.
QString lido(QString texto) {
    return texto.remove(QRegularExpression(QStringLiteral("\\s")));
}

/// The tooltip showing, when one shows, has room for every line of its text.
void dicaSemCorte() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dica = qobject_cast<QLabel*>(w);
        if (!dica || !w->inherits("QTipLabel") || !w->isVisible()) continue;
        for (const QString& linha : dica->text().split(QLatin1Char('\n')))
            EXPECT_LE(dica->fontMetrics().horizontalAdvance(linha), dica->contentsRect().width())
                << linha.toStdString();
    }
}

/// The tooltip the pane shows over that item, as the pointer resting there asks for it; "" when
/// it shows none.
QString dicaDoItem(QTreeView* arvore, const QModelIndex& indice) {
    QToolTip::hideText();
    for (int i = 0; i < 40 && QToolTip::isVisible(); ++i) QTest::qWait(25);
    arvore->scrollTo(indice);
    const QRect item = arvore->visualRect(indice).intersected(arvore->viewport()->rect());
    const QPoint ponto = item.center();
    QHelpEvent pedido(QEvent::ToolTip, ponto, arvore->viewport()->mapToGlobal(ponto));
    QApplication::sendEvent(arvore->viewport(), &pedido);
    dicaSemCorte();
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

/// Every item of the pane fits its column: none is cut but by the pane's own edge.
void semTextoCortado(QTreeView* arvore) {
    QStyleOptionViewItem opcao;
    opcao.initFrom(arvore);
    opcao.font = arvore->font();
    std::function<void(const QModelIndex&, int)> olhar = [&](const QModelIndex& pai, int nivel) {
        for (int r = 0; r < arvore->model()->rowCount(pai); ++r) {
            const QModelIndex i = arvore->model()->index(r, 0, pai);
            const int precisa =
                nivel * arvore->indentation() + arvore->itemDelegate()->sizeHint(opcao, i).width();
            EXPECT_GE(arvore->columnWidth(0), precisa) << i.data().toString().toStdString();
            if (arvore->isExpanded(i)) olhar(i, nivel + 1);
        }
    };
    olhar({}, arvore->rootIsDecorated() ? 1 : 0);
}

/// The tooltip a widget shows when the pointer rests on it, as Qt asks for it; "" when none.
QString dicaDoControle(QWidget* w) {
    QToolTip::hideText();
    for (int i = 0; i < 40 && QToolTip::isVisible(); ++i) QTest::qWait(25);
    const QPoint ponto(w->width() / 2, w->height() / 2);
    QHelpEvent pedido(QEvent::ToolTip, ponto, w->mapToGlobal(ponto));
    QApplication::sendEvent(w, &pedido);
    dicaSemCorte();
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

/// The window with the tooltip that shows over it, as the screen shows both, for a person to
/// look at (only when VVZ_CAPTURAS names a folder).
void capturarComDica(QWidget& janela, const char* nome) {
    const QString pasta = qEnvironmentVariable("VVZ_CAPTURAS");
    if (pasta.isEmpty()) return;
    QWidget* dica = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible()) dica = w;
    // The tooltip may reach past the window, as on a screen.
    QRect area = janela.rect();
    const QPoint lugarDica = dica ? janela.mapFromGlobal(dica->pos()) : QPoint();
    if (dica) area |= QRect(lugarDica, dica->size());
    QImage imagem(area.size(), QImage::Format_ARGB32);
    imagem.fill(Qt::transparent);
    QPainter pintor(&imagem);
    pintor.translate(-area.topLeft());
    pintor.drawPixmap(0, 0, janela.grab());
    if (dica) pintor.drawPixmap(lugarDica, dica->grab());
    pintor.end();
    imagem.save(QDir(pasta).filePath(QString::fromLatin1(nome) + QStringLiteral(".png")));
}

/// The pointer comes over a widget and leaves it.
void entrar(QWidget* w) {
    const QPointF ponto(3, 3);
    QEnterEvent evento(ponto, ponto, w->mapToGlobal(ponto));
    QApplication::sendEvent(w, &evento);
}
void sair(QWidget* w) {
    QEvent evento(QEvent::Leave);
    QApplication::sendEvent(w, &evento);
}

// A Magnus location deep in the folders, another one nearby, the site's versions and a backup.
class TextosLongos : public Principal_ {
protected:
    void preparar() override {
        site = std::make_unique<SiteLocal>(
            QStringList{QStringLiteral("--versao"), QStringLiteral("11.01.0124"),
                        QStringLiteral("--versao-of"), QStringLiteral("11.01.124")});
        usarSite(dir.path(), site->endereco());
        // 200 characters of folder, in folders of the lengths a shop uses.
        QString funda = dir.path();
        for (int i = 0; funda.size() < 200; ++i)
            funda += QStringLiteral("/Filial %1 do Centro").arg(i);
        funda.truncate(200);
        // No folder name ends in a blank, nor the path in a separator.
        if (funda.endsWith(QLatin1Char(' ')) || funda.endsWith(QLatin1Char('/')))
            funda[199] = QLatin1Char('x');
        longa = QDir(dir.path()).relativeFilePath(funda);
        ASSERT_EQ(dir.filePath(longa).size(), 200);
        loja(longa);
        registrarLocais(dir.path(),
                        {{0, dir.filePath(longa)}, {0, loja(QStringLiteral("Matriz"))}});
        QDir(dir.path()).mkpath(QStringLiteral("Backups/1101123"));
        QFile::copy(caminhoDeDados(QStringLiteral("pe/normal32.exe")),
                    dir.filePath(QStringLiteral("Backups/1101123/TALVO.EXE")));
    }

    std::unique_ptr<SiteLocal> site;
    QString longa;
};

}  // namespace

TEST_P(TextosLongos, ACutTextShowsWholeInItsTooltip) {
    auto* locais = controle<QTreeView>("tvLocais");
    QAbstractItemModel* m = locais->model();
    const QModelIndex magnus = m->index(0, 0);
    ASSERT_EQ(m->rowCount(magnus), 2);
    // The long folder sorts first ("F..." before "M...").
    const QModelIndex funda = m->index(0, 0, magnus);
    const QString texto = QStringLiteral("11.01.123 - ") + dir.filePath(longa);
    ASSERT_EQ(funda.data().toString(), texto);
    EXPECT_EQ(locais->textElideMode(), Qt::ElideMiddle);
    EXPECT_EQ(lido(dicaDoItem(locais, funda)), lido(texto));
    capturarComDica(*principal, foto("principal-dica-pasta").constData());
    // What shows whole has no tooltip.
    EXPECT_EQ(dicaDoItem(locais, magnus), QString());
    EXPECT_EQ(dicaDoItem(locais, m->index(1, 0, magnus)), QString());

    // The version texts are never cut: the column is as wide as the widest, the pane scrolls.
    const QString versao60 =
        QStringLiteral(
            "Site, Talvo 11.01.024 - versão publicada para as filiais do centro e do sul")
            .left(60);
    ModeloArvore::No* site = app.tvVersoes().no(chaveSiteTalvo());
    ASSERT_NE(site, nullptr) << app.tvVersoes().listagem().join('\n').toStdString();
    app.tvVersoes().definirTexto(site, versao60);
    ModeloArvore::No* backup = app.tvBackups().nos().front();
    const QString backup60 =
        QStringLiteral(
            "Versão 11.01.123 - salva antes da atualização de dezembro de 2026, filial 7")
            .left(60);
    app.tvBackups().definirTexto(backup, backup60);
    for (auto [nome, modelo, no, esperado] :
         {std::tuple{"tvVersoes", &app.tvVersoes(), site, versao60},
          std::tuple{"tvBackups", &app.tvBackups(), backup, backup60}}) {
        SCOPED_TRACE(nome);
        auto* arvore = controle<QTreeView>(nome);
        QCoreApplication::processEvents();
        const QModelIndex i =
            static_cast<QAbstractProxyModel*>(arvore->model())->mapFromSource(modelo->indice(no));
        ASSERT_EQ(i.data().toString(), esperado);
        semTextoCortado(arvore);
        EXPECT_GT(arvore->horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(lido(dicaDoItem(arvore, i)), lido(esperado));
    }
    capturar(*principal, foto("principal-textos-longos").constData());
}

namespace {

// The Talvo OF folder does not exist and the site does not answer.
class ComandosDesligados : public Principal_ {
protected:
    void preparar() override {
        registrarLocais(dir.path(), {{0, loja(QStringLiteral("Matriz"))},
                                     {3, dir.filePath(QStringLiteral("Oficina"))}});
        QDir(dir.path()).mkpath(QStringLiteral("Versoes"));
        escrever(dir.filePath(QStringLiteral("Versoes/MAG110123.EXE")), "pacote");
    }
};

}  // namespace

TEST_P(ComandosDesligados, ADisabledButtonSaysWhichRuleHoldsIt) {
    auto* atualizar = controle<QPushButton>("botAtualizar");
    auto* restaurar = controle<QPushButton>("botRestaurar");
    auto* download = controle<QPushButton>("botDownload");
    ASSERT_FALSE(atualizar->isEnabled());
    const QString oficina = QStringLiteral("Ausente - ") + dir.filePath(QStringLiteral("Oficina")) +
                            QStringLiteral(" (Talvo OF)");
    EXPECT_EQ(atualizar->toolTip(), QStringLiteral("A atualização não pode ser feita: ") + oficina +
                                        QStringLiteral(": a pasta não existe"));
    EXPECT_EQ(atualizar->statusTip(), atualizar->toolTip());
    EXPECT_EQ(restaurar->toolTip(),
              QStringLiteral("A restauração não pode ser feita: 11.01.123 - ") +
                  dir.filePath(QStringLiteral("Matriz")) +
                  QStringLiteral(" (Magnus): nenhum backup deste programa "
                                 "marcado"));
    EXPECT_FALSE(download->isEnabled());
    EXPECT_EQ(download->toolTip(), QStringLiteral("O download não pode ser feito: não foi possível "
                                                  "buscar as versões atuais no site."));
    // Qt shows a disabled button's tooltip all the same.
    EXPECT_EQ(lido(dicaDoControle(atualizar)), lido(atualizar->toolTip()));
    capturarComDica(*principal, foto("principal-motivo-dica").constData());
    // The versions pane as start-up filled it, under the theme it then took.
    semTextoCortado(controle<QTreeView>("tvVersoes"));

    // The status line: over the legend, as far as the history button, the window's size kept.
    auto* status = controle<QLabel>("lblStatus");
    auto* legenda = controle<QFrame>("fundoStatus");
    const QSize tamanho = principal->size();
    EXPECT_FALSE(status->isVisible());
    entrar(atualizar);
    ASSERT_TRUE(status->isVisible());
    EXPECT_EQ(status->toolTip(), atualizar->toolTip());
    EXPECT_TRUE(status->text().endsWith(QStringLiteral("a pasta não existe")))
        << status->text().toStdString();
    EXPECT_EQ(status->geometry().topLeft(), legenda->geometry().topLeft());
    EXPECT_LE(status->geometry().right(), controle<QPushButton>("botHistorico_0")->x());
    EXPECT_EQ(principal->size(), tamanho);
    capturar(*principal, foto("principal-motivo-status").constData());

    // Unchecking the Talvo OF location lets the update go: the reason goes with it, at once.
    app.tvLocais().setData(app.tvLocais().indice(app.tvLocais().no(chavePrograma(3))),
                           Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_TRUE(atualizar->isEnabled());
    EXPECT_EQ(atualizar->toolTip(), QString());
    EXPECT_EQ(atualizar->statusTip(), QString());
    EXPECT_FALSE(status->isVisible());
    EXPECT_TRUE(legenda->isVisible());
    sair(atualizar);

    entrar(restaurar);
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->toolTip(), restaurar->toolTip());
    sair(restaurar);
    EXPECT_FALSE(status->isVisible());
}

namespace {

/// A Magnus location and a package of the next version that takes 5 s to unpack.
class PacoteLento : public Principal_ {
protected:
    void preparar() override {
        pasta = loja(QStringLiteral("Matriz"));
        registrarLocais(dir.path(), {{0, pasta}});
        QDir(dir.path()).mkpath(QStringLiteral("Versoes"));
        gerarPacote(
            dir.filePath(QStringLiteral("Versoes/MAG110124.EXE")),
            {{QStringLiteral("Talvo.exe"), executavelComVersao(QStringLiteral("11.01.0124"))}},
            5000);
    }
    QString pasta;
};

}  // namespace

TEST_P(PacoteLento, TheUnpackingShowsInTheHistoryOnOneLineThatCounts) {
    const QRegularExpression linha(
        QStringLiteral("^\\tDescompactando MAG110124\\.EXE \\.\\.\\. (\\d+) s"),
        QRegularExpression::MultilineOption);
    // What the history box shows while the run waits.
    int maisDeUma = 0, segundos = -1;
    bool capturado = false;
    interacao.aoProcessar = [&] {
        const QString texto = controle<QPlainTextEdit>("txtHistorico")->toPlainText();
        int vezes = 0;
        for (auto it = linha.globalMatch(texto); it.hasNext(); ++vezes)
            segundos = std::max(segundos, it.next().captured(1).toInt());
        if (vezes > 1) ++maisDeUma;
        if (vezes == 1 && segundos > 0 && !capturado) {
            capturado = true;
            capturar(*principal, foto("principal-descompactando").constData());
        }
    };
    ASSERT_TRUE(controle<QPushButton>("botAtualizar")->isEnabled());
    QTest::mouseClick(controle<QPushButton>("botAtualizar"), Qt::LeftButton);
    interacao.aoProcessar = nullptr;

    EXPECT_EQ(maisDeUma, 0);
    EXPECT_GT(segundos, 0);
    const QString historico = app.historico().texto();
    EXPECT_EQ(linha.globalMatch(historico).hasNext(), true) << historico.toStdString();
    EXPECT_TRUE(historico.contains(QRegularExpression(QStringLiteral(
        ">>> ATUALIZANDO OS PROGRAMAS <<<\r\n\tDescompactando MAG110124\\.EXE \\.\\.\\. \\d+ s "
        "Ok\r\n\r\n>Magnus<\r\n"))))
        << historico.toStdString();
    EXPECT_TRUE(historico.contains(QStringLiteral("FIM DAS ATUALIZAÇÕES")));
}

TEST_P(PacoteLento, AFileInUseIsWaitedForOnALineThatGoesWhenTheWaitEnds) {
    // Another program holds the location's executable open for the whole run.
    QProcess dono;
    dono.start(QStringLiteral("sh"),
               {QStringLiteral("-c"), QStringLiteral("exec 3<\"$1\"; echo pronto; sleep 60"),
                QStringLiteral("sh"), pasta + QStringLiteral("/TALVO.EXE")});
    ASSERT_TRUE(dono.waitForReadyRead(5000));
    const QString esperando =
        QStringLiteral("\t\t\tAguardando a liberação do arquivo %1, em uso por outro programa... ")
            .arg(pasta + QStringLiteral("/Talvo.exe"));
    int linhas = 0, maisDeUma = 0;
    interacao.aoProcessar = [&] {
        const QString texto = app.historico().texto();
        const int vezes = static_cast<int>(texto.count(esperando));
        if (vezes > 1) ++maisDeUma;
        if (vezes == 1) ++linhas;
    };
    QTest::mouseClick(controle<QPushButton>("botAtualizar"), Qt::LeftButton);
    interacao.aoProcessar = nullptr;
    dono.kill();
    dono.waitForFinished();

    EXPECT_GT(linhas, 0);
    EXPECT_EQ(maisDeUma, 0);
    // Once the wait gave up, the line is gone and the step's own line closes as before.
    const QString historico = app.historico().texto();
    EXPECT_FALSE(historico.contains(QStringLiteral("Aguardando"))) << historico.toStdString();
    EXPECT_TRUE(historico.contains(QStringLiteral("\t\tFazendo o backup do arquivo... Falhou")) ||
                historico.contains(QStringLiteral("\t\tAtualizando o arquivo... Falhou")))
        << historico.toStdString();
}

namespace {

/// A history longer than the box, after a run of a quick package.
class HistoricoLongo : public PacoteLento {
protected:
    void preparar() override {
        PacoteLento::preparar();
        QDir(dir.path()).mkpath(QStringLiteral("Versoes"));
        gerarPacote(
            dir.filePath(QStringLiteral("Versoes/MAG110124.EXE")),
            {{QStringLiteral("Talvo.exe"), executavelComVersao(QStringLiteral("11.01.0124"))}});
    }
};

}  // namespace

TEST_P(HistoricoLongo, TheHistoryBoxPagesFromTheKeyboard) {
    QTest::mouseClick(controle<QPushButton>("botAtualizar"), Qt::LeftButton);
    ASSERT_TRUE(app.historico().texto().contains(QStringLiteral("FIM DAS ATUALIZAÇÕES")));
    auto* historico = controle<QPlainTextEdit>("txtHistorico");
    ASSERT_TRUE(historico->isVisible());
    // Its place and size are the layout's.
    EXPECT_EQ(historico->geometry(), QRect(tw(315), tw(4995), tw(8790), tw(1005)));
    QScrollBar* barra = historico->verticalScrollBar();
    ASSERT_GT(barra->maximum(), 0);
    EXPECT_EQ(barra->value(), barra->maximum());  // a run leaves its end in view
    capturar(*principal, foto("principal-historico-run").constData());

    // Reached with the Tab key, as every other control.
    EXPECT_TRUE(historico->focusPolicy() & Qt::TabFocus);
    historico->setFocus(Qt::TabFocusReason);
    QTest::keyClick(historico, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(barra->value(), 0);
    QTest::keyClick(historico, Qt::Key_PageDown);
    EXPECT_GT(barra->value(), 0);
    const int umaPagina = barra->value();
    QTest::keyClick(historico, Qt::Key_PageUp);
    EXPECT_LT(barra->value(), umaPagina);
    QTest::keyClick(historico, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(barra->value(), barra->maximum());

    // A wait's line counting at the end leaves the box where the operator paged to.
    Historico& h = app.historico();
    h.pHistoricoEmCurso(1, 1, QStringLiteral("Aguardando ... 1 s"));
    EXPECT_EQ(barra->value(), barra->maximum());
    QTest::keyClick(historico, Qt::Key_Home, Qt::ControlModifier);
    h.pHistoricoEmCurso(1, 1, QStringLiteral("Aguardando ... 2 s"));
    EXPECT_EQ(barra->value(), 0);
    EXPECT_TRUE(historico->toPlainText().endsWith(QStringLiteral("Aguardando ... 2 s")));
    // Following the end, it goes on following it.
    QTest::keyClick(historico, Qt::Key_End, Qt::ControlModifier);
    h.pDescartarEmCurso();
    EXPECT_EQ(barra->value(), barra->maximum());
    EXPECT_TRUE(historico->toPlainText().endsWith(QStringLiteral("FIM DAS ATUALIZAÇÕES")));
}

INSTANTIATE_TEST_SUITE_P(Temas, TextosLongos, ::testing::Bool());
INSTANTIATE_TEST_SUITE_P(Temas, ComandosDesligados, ::testing::Bool());
// The slow package once, in the program's usual look.
INSTANTIATE_TEST_SUITE_P(Tema, PacoteLento, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(Temas, HistoricoLongo, ::testing::Bool());

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
