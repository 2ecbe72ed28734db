/*
 * Implements the operator interface with Qt widgets: message boxes, a folder picker, the
 * clipboard, plain-text printing on the default printer, the splash screen's wait display and the
 * busy pointer. Both message calls go through one private helper. It maps the interface's icon and
 * button set to Qt, then maps the clicked button back to a choice. Every dialog is parented to the
 * stored window, which may be null.
 */
#include "InteracaoJanela.h"

#include "Abertura.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTextDocument>

namespace vvz {

namespace {

// Icone::nenhum gives a box without an icon.
QMessageBox::Icon iconeQt(Icone icone) {
    switch (icone) {
        case Icone::aviso:
            return QMessageBox::Warning;
        case Icone::erro:
            return QMessageBox::Critical;
        case Icone::informacao:
            return QMessageBox::Information;
        case Icone::pergunta:
            return QMessageBox::Question;
        case Icone::nenhum:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

Escolha InteracaoJanela::mensagem(const QString& texto, Icone icone, Botoes botoes) {
    // Every plain message carries the program name as its title.
    return this->caixa(QStringLiteral("Vuveruzarav"), texto, icone, botoes);
}

void InteracaoJanela::mensagemTitulada(const QString& titulo, const QString& texto, Icone icone) {
    // Only OK is offered, so the returned choice is dropped.
    this->caixa(titulo, texto, icone, Botoes::ok);
}

Escolha InteracaoJanela::caixa(const QString& titulo, const QString& texto, Icone icone,
                               Botoes botoes) {
    // Built with no standard buttons so that the captions added below are the Portuguese ones.
    QMessageBox caixa(iconeQt(icone), titulo, texto, QMessageBox::NoButton, janela_);
    caixa.setObjectName(QStringLiteral("caixaMensagem"));
    QPushButton* sim = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* repetir = nullptr;
    // Each set marks its accepting button as the default for Enter and its other button as the Esc
    // button. With Botoes::ok, Esc also means OK.
    switch (botoes) {
        case Botoes::simNao:
            sim = caixa.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
            caixa.setDefaultButton(sim);
            caixa.setEscapeButton(caixa.addButton(QStringLiteral("&Não"), QMessageBox::NoRole));
            break;
        case Botoes::okCancelar:
            ok = caixa.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
            caixa.setDefaultButton(ok);
            caixa.setEscapeButton(
                caixa.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole));
            break;
        case Botoes::repetirCancelar:
            repetir = caixa.addButton(QStringLiteral("&Repetir"), QMessageBox::AcceptRole);
            caixa.setDefaultButton(repetir);
            caixa.setEscapeButton(
                caixa.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole));
            break;
        case Botoes::ok:
            ok = caixa.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
            caixa.setDefaultButton(ok);
            caixa.setEscapeButton(ok);
            break;
    }
    caixa.exec();
    // Pressing Esc clicks the escape button, so simNao then gives nao and the other two sets give
    // cancelar.
    if (botoes == Botoes::simNao) return caixa.clickedButton() == sim ? Escolha::sim : Escolha::nao;
    if (botoes == Botoes::okCancelar)
        return caixa.clickedButton() == ok ? Escolha::ok : Escolha::cancelar;
    if (botoes == Botoes::repetirCancelar)
        return caixa.clickedButton() == repetir ? Escolha::repetir : Escolha::cancelar;
    return Escolha::ok;
}

QString InteracaoJanela::escolherPasta(const QString& titulo, const QString& inicial) {
    // Returns an empty string when the operator cancels the picker.
    return QFileDialog::getExistingDirectory(janela_, titulo, inicial);
}

void InteracaoJanela::copiarTexto(const QString& texto) {
    QGuiApplication::clipboard()->setText(texto);
}

bool InteracaoJanela::imprimir(const QString& texto) {
    // Without a default printer nothing is printed, and nothing pretends to be.
    const QPrinterInfo padrao = QPrinterInfo::defaultPrinter();
    if (padrao.isNull()) return false;
    QPrinter impressora(padrao);
    if (!impressora.isValid()) return false;
    QTextDocument documento;
    documento.setPlainText(texto);
    documento.print(&impressora);
    // True unless the printer reports an error after the document was sent to it.
    return impressora.printerState() != QPrinter::Error;
}

// Asks every top-level window; the first visible splash gives the answer. Without a visible splash
// the wait simply goes on (true).
bool InteracaoJanela::aguardandoResposta(const QString& oQue, int segundos) {
    // Only the splash shows such a wait; afterwards the busy pointer says enough.
    for (QWidget* janela : QApplication::topLevelWidgets())
        if (auto* abertura = qobject_cast<Abertura*>(janela); abertura && abertura->isVisible())
            return abertura->mostrarEspera(oQue, segundos);
    return true;
}

void InteracaoJanela::processarMensagens() {
    // Runs pending events, so that changes made in the middle of a long run are painted at once.
    QCoreApplication::processEvents();
}

}  // namespace vvz

namespace vvz {

// Override cursors stack in Qt: two calls with true need two calls with false. A false call with
// no cursor set does nothing.
void InteracaoJanela::ponteiroOcupado(bool ocupado) {
    if (ocupado) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (QApplication::overrideCursor()) {
        QApplication::restoreOverrideCursor();
    }
}

}  // namespace vvz
