/*
 * Names icons for headless output and implements the console operator. Each message becomes one
 * stderr line with the chosen answer appended. Questions take the answer fixed at construction,
 * and a Retry/Cancel question asked again and again with the same text is answered Cancel after a
 * bounded number of Retries. Folder choice, clipboard and printing do nothing here.
 */
#include "Interacao.h"

#include <QCoreApplication>
#include <cstdio>

namespace vvz {

QString nomeDoIcone(Icone icone) {
    switch (icone) {
        case Icone::aviso:
            return QStringLiteral("aviso");
        case Icone::erro:
            return QStringLiteral("erro");
        case Icone::informacao:
            return QStringLiteral("informacao");
        case Icone::pergunta:
            return QStringLiteral("pergunta");
        case Icone::nenhum:
            break;
    }
    // Icone::nenhum is announced as plain "mensagem".
    return QStringLiteral("mensagem");
}

Escolha InteracaoConsole::mensagem(const QString& texto, Icone icone, Botoes botoes) {
    Escolha resposta = Escolha::ok;
    QString linha = nomeDoIcone(icone) + QStringLiteral(": ") + texto;
    // Any other box between two askings makes the next one a new question.
    if (botoes != Botoes::repetirCancelar) ultimaPergunta_.clear();
    if (botoes == Botoes::simNao) {
        // Any fixed answer other than sim reads as No here, so the default nao answers every
        // Yes/No question No.
        resposta = respostaPerguntas_ == Escolha::sim ? Escolha::sim : Escolha::nao;
        linha += resposta == Escolha::sim ? QStringLiteral(" [Sim]") : QStringLiteral(" [Não]");
    } else if (botoes == Botoes::okCancelar) {
        resposta = respostaPerguntas_ == Escolha::sim ? Escolha::ok : Escolha::cancelar;
        linha += resposta == Escolha::ok ? QStringLiteral(" [OK]") : QStringLiteral(" [Cancelar]");
    } else if (botoes == Botoes::repetirCancelar) {
        // The same text as the last Retry/Cancel question counts as one more repeat. With
        // kRepeticoesMaximas 2 and the answer sim, the first asking gives 0 (Repetir), the second
        // 1 (Repetir) and the third 2 (Cancelar).
        repeticoes_ = texto == ultimaPergunta_ ? repeticoes_ + 1 : 0;
        ultimaPergunta_ = texto;
        resposta = respostaPerguntas_ == Escolha::sim && repeticoes_ < kRepeticoesMaximas
                       ? Escolha::repetir
                       : Escolha::cancelar;
        linha += resposta == Escolha::repetir ? QStringLiteral(" [Repetir]")
                                              : QStringLiteral(" [Cancelar]");
    }
    // Texts carry CR LF between their lines; the console wants plain line feeds.
    linha.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::fprintf(stderr, "%s\n", linha.toUtf8().constData());
    std::fflush(stderr);
    return resposta;
}

QString InteracaoConsole::escolherPasta(const QString&, const QString&) {
    return {};
}

void InteracaoConsole::copiarTexto(const QString&) {}

bool InteracaoConsole::imprimir(const QString&) {
    return false;
}

void InteracaoConsole::processarMensagens() {
    // Without an application instance there is no event loop to run, so a wait through this
    // operator only sleeps.
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

}  // namespace vvz
