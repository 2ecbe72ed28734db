// The download control's widget (offscreen): its bar and centred text painted as the settings
// say, the mouse passed on, and a real download against the stand-in site shown as it runs.

#include "DownloadDeTeste.h"
#include "InteracaoTeste.h"
#include "app/gui/ControleDownloadsWEB.h"
#include "net/DownloadsWEB.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QMouseEvent>
#include <QPalette>
#include <QVariant>
#include <algorithm>

using namespace vvz;
using namespace vvz::teste;

TEST(Controle, PaintsTheBarAndTheCentredText) {
    InteracaoTeste interacao;
    ControleDownloadsWEB controle(interacao);
    controle.resize(250, 25);
    controle.setBorderStyle(0);
    controle.setBackColor(16777215);  // white
    controle.setCorBarra(0x0000FF);   // red, as the low byte is red
    controle.setCorBorda(0x00FF00);   // green
    auto* rotulo = controle.findChild<QLabel*>(QStringLiteral("lblPercentual"));
    ASSERT_NE(rotulo, nullptr);
    EXPECT_EQ(rotulo->alignment(), Qt::AlignCenter);
    EXPECT_EQ(rotulo->geometry().left(), 0);
    EXPECT_EQ(rotulo->width(), 250);
    // The label is centred vertically: a label 13 pixels tall on this 25-pixel control sits at top
    // (25 − 13) / 2 = 6.
    EXPECT_EQ(rotulo->geometry().top(), (25 - rotulo->height()) / 2);
    // With BorderStyle 0 the four Line widgets show; under the default BorderStyle 1 they are
    // hidden, as checked further down.
    for (int i = 1; i <= 4; ++i) {
        auto* linha = controle.findChild<QWidget*>(QStringLiteral("Line%1").arg(i));
        ASSERT_NE(linha, nullptr);
        EXPECT_FALSE(linha->isHidden());
    }
    // cor maps 0x8000000F to the palette's Button colour rather than reading it as RGB.
    EXPECT_EQ(controle.cor(0x8000000F), controle.palette().color(QPalette::Button));
    const QMap<QString, QVariant> p = controle.propriedades();
    EXPECT_EQ(p.value(QStringLiteral("BorderStyle")).toInt(), 0);
    // The property keeps the stored value as set, 0x0000FF = 255.
    EXPECT_EQ(p.value(QStringLiteral("CorBarra")).toLongLong(), 0xFF);
    EXPECT_TRUE(p.contains(QStringLiteral("CancelarSeRedirecionar")));

    // Read back from an empty store, every widget setting takes its default.
    ControleDownloadsWEB padrao(interacao);
    padrao.lerPropriedades({});
    EXPECT_EQ(padrao.BackColor(), 0x8000000Fu);
    EXPECT_EQ(padrao.CorBarra(), 0x800000u);
    EXPECT_EQ(padrao.CorBorda(), 8421504u);
    EXPECT_EQ(padrao.BorderStyle(), 1);
    EXPECT_TRUE(padrao.isEnabled());
    // 0x800000 has 0x80 in its high byte, so with the low byte read as red it comes out as (0, 0,
    // 128).
    EXPECT_EQ(padrao.cor(padrao.CorBarra()), QColor(0, 0, 128));
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(padrao.findChild<QWidget*>(QStringLiteral("Line%1").arg(i))->isHidden());

    // The mouse on the control (the text included) is the control's, passed on.
    QStringList eventos;
    QObject::connect(
        &controle, &ControleDownloadsWEB::MouseDown, &controle,
        [&](short b, short s, float x, float y) {
            eventos << QStringLiteral("MouseDown(%1,%2,%3,%4)").arg(b).arg(s).arg(x).arg(y);
        });
    QObject::connect(&controle, &ControleDownloadsWEB::MouseUp, &controle,
                     [&](short b, short s, float, float) {
                         eventos << QStringLiteral("MouseUp(%1,%2)").arg(b).arg(s);
                     });
    QObject::connect(&controle, &ControleDownloadsWEB::Click, &controle,
                     [&] { eventos << QStringLiteral("Click"); });
    QObject::connect(&controle, &ControleDownloadsWEB::DblClick, &controle,
                     [&] { eventos << QStringLiteral("DblClick"); });
    // (125, 12) is the middle of the 250×25 control, where the label lies. The events still reach
    // the control because the label is transparent to the mouse, as asserted after the sequence.
    const QPointF meio(125, 12);
    // A release carries no held buttons; a press or a double click carries the button it is for.
    const auto enviar = [&](QEvent::Type tipo, Qt::MouseButton botao,
                            Qt::KeyboardModifiers teclas) {
        QMouseEvent e(tipo, meio, controle.mapToGlobal(meio), botao,
                      tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(botao),
                      teclas);
        QApplication::sendEvent(&controle, &e);
    };
    enviar(QEvent::MouseButtonPress, Qt::LeftButton, Qt::ShiftModifier);
    enviar(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::ShiftModifier);
    enviar(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::NoModifier);
    enviar(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoModifier);
    enviar(QEvent::MouseButtonPress, Qt::RightButton, Qt::ControlModifier);
    // Left gives 1 and right 2; Shift gives 1 and Control 2. The press and release give MouseDown,
    // MouseUp and Click. The double click gives DblClick in place of MouseDown, and the release
    // after it gives MouseUp(1,0) with no second Click.
    EXPECT_EQ(eventos, (QStringList{QStringLiteral("MouseDown(1,1,125,12)"),
                                    QStringLiteral("MouseUp(1,1)"), QStringLiteral("Click"),
                                    QStringLiteral("DblClick"), QStringLiteral("MouseUp(1,0)"),
                                    QStringLiteral("MouseDown(2,2,125,12)")}));
    EXPECT_TRUE(rotulo->testAttribute(Qt::WA_TransparentForMouseEvents));

    QImage vazio(controle.size(), QImage::Format_RGB32);
    controle.render(&vazio);
    // Before any progress the whole inside shows BackColor. Column 0 is the control's own frame in
    // CorBorda.
    EXPECT_EQ(QColor(vazio.pixel(10, 12)), QColor(Qt::white));  // no bar before any data
    EXPECT_EQ(QColor(vazio.pixel(0, 12)), QColor(Qt::green));   // the own frame
}

TEST_F(Download, WidgetShowsTheRunningDownload) {
    // The slowed site makes several progress signals arrive during one transfer, so the widget can
    // be sampled halfway.
    abrir({QStringLiteral("--lento"), QStringLiteral("100000")});
    ControleDownloadsWEB widget(interacao);
    widget.resize(200, 25);
    widget.setBackColor(16777215);
    // 0xFF0000 puts 0xFF in the high byte, which is blue under the low-byte-red order.
    widget.setCorBarra(0xFF0000);  // blue
    DownloadsWEB& c = widget.controle();
    c.setEnderecoSite(site->endereco());
    c.setArquivoRemoto(site->endereco() + QStringLiteral("/Download/Talvo11/") + kPacote);
    c.setArquivoLocal(versoes.path());
    c.setMostrarTextoProgresso(QStringLiteral("Magnus, "));
    c.setMostrarTamanhoProgresso(true);
    // Looked at in the middle of the transfer, once a good part has come.
    QImage meio;
    QString texto;
    float fracao = 0;
    // Only the first progress at or past 40% is captured; the null check keeps later signals from
    // overwriting the snapshot.
    QObject::connect(&c, &DownloadsWEB::WEBProgresso, &widget, [&](float f) {
        if (!meio.isNull() || f < 0.4f) return;
        fracao = f;
        texto = widget.findChild<QLabel*>(QStringLiteral("lblPercentual"))->text();
        meio = QImage(widget.size(), QImage::Format_RGB32);
        widget.render(&meio);
    });
    bool aguardar = true;
    // With aguardar true the call returns only when the download ends, and the progress signals
    // run during it.
    ASSERT_TRUE(c.fIniciarDownload(aguardar));
    ASSERT_FALSE(meio.isNull());
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Magnus, "))) << texto.toStdString();
    EXPECT_TRUE(texto.endsWith(QStringLiteral("% de 292k"))) << texto.toStdString();
    // The bar's end is 200 × fracao, for example 90 at 0.45. Pixel 45 must be blue and pixel 110
    // white; the probe is capped at 196 so it stays inside the widget.
    const int fim = static_cast<int>(200 * fracao);
    EXPECT_EQ(QColor(meio.pixel(fim / 2, 2)), QColor(Qt::blue));
    EXPECT_EQ(QColor(meio.pixel(std::min(fim + 20, 196), 2)), QColor(Qt::white));
    EXPECT_EQ(widget.findChild<QLabel*>(QStringLiteral("lblPercentual"))->text(),
              QStringLiteral("Magnus, 100% de 292k"));
}

TEST_F(Download, TheTextSaysItConnectsTillTheFirstByteAndNotAfterAFailure) {
    // A site that takes the connection and sends nothing: the bar cannot move.
    abrir({QStringLiteral("--mudo")});
    ControleDownloadsWEB widget(interacao);
    DownloadsWEB& c = widget.controle();
    c.setEnderecoSite(site->endereco());
    c.setArquivoRemoto(site->endereco() + QStringLiteral("/Download/Talvo11/") + kPacote);
    c.setArquivoLocal(versoes.path());
    c.setMostrarTextoProgresso(QStringLiteral("Magnus, "));
    // A limit of 1000 ms makes the silent site fail the download quickly.
    c.setTempoLimite(1000);
    auto* rotulo = widget.findChild<QLabel*>(QStringLiteral("lblPercentual"));
    QString aoConectar;
    QObject::connect(&c, &DownloadsWEB::WEBConectado, &widget,
                     [&] { aoConectar = rotulo->text(); });
    bool aguardar = true;
    EXPECT_FALSE(c.fIniciarDownload(aguardar));
    EXPECT_EQ(aoConectar, QStringLiteral("Magnus, Conectando…"));
    // The failure clears the connecting text from both the label and textoProgresso.
    EXPECT_EQ(rotulo->text(), QString());
    EXPECT_EQ(c.textoProgresso(), QString());

    // Without a fixed text the word stands alone; the first progress replaces it.
    abrir({QStringLiteral("--lento"), QStringLiteral("200000")});
    QStringList textos;
    QObject::connect(controle.get(), &DownloadsWEB::WEBConectado, controle.get(),
                     [&] { textos << controle->textoProgresso(); });
    ASSERT_TRUE(baixar());
    // Exactly one WEBConectado arrives, with the bare word; once done, the text is the final
    // percentage.
    EXPECT_EQ(textos, QStringList{QStringLiteral("Conectando…")});
    EXPECT_EQ(controle->textoProgresso(), QStringLiteral("100%"));
}

int main(int argc, char** argv) {
    // Test discovery runs this binary at build time, outside ctest's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A QApplication rather than a QCoreApplication, because the tests create and render widgets.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
