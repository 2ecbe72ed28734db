#include "PainelLocais.h"

#include "Aplicacao.h"
#include "base/Caminhos.h"
#include "base/Nos.h"
#include "base/Programas.h"
#include "base/Versoes.h"
#include "platform/Plataforma.h"
#include "registry/BancoUpdater.h"
#include "update/Utilitarios.h"

namespace vvz {

namespace {

// The statements of the fill are numbered in the order of its steps; the number in a failure
// message tells the step that failed (the database open is 90, the folder test 330).
enum Linha : int {
    kPonteiro = 10,
    kEsconder = 20,
    kLimpar = 30,
    kImagens = 40,
    kFlags = 50,
    kAbrirBanco = 90,
    kAbrirConsulta = 100,
    kLerPrograma = 130,
    kNoPrograma = 140,
    kLerLocal = 170,
    kLerCodigo = 190,
    kCaminho = 200,
    kEstadoInicial = 310,
    kTestePasta = 330,
    kTesteEmUso = 350,
    kTesteExiste = 370,
    kLerVersao = 380,
    kNoLocal = 410,
    kTag = 420,
    kTestePreparo = 440,
    kProximo = 460,
    kFechar = 480,
    kExpandir = 500,
    kMarcar = 510,
    kMostrar = 540,
};

/// Checks every node of the tree from code: no check event is raised.
void pMarcarTodos(ModeloArvore& arvore) {
    for (ModeloArvore::No* n : arvore.nos()) arvore.definirMarcado(n, true);
}

}  // namespace

void pCarregarLocais(Aplicacao& app) {
    Ambiente& amb = app.ambiente();
    Estado& estado = amb.estado;
    ModeloArvore& arvore = app.tvLocais();
    int linha = kPonteiro;
    Erro erro;
    // Its end, whichever way the fill ends, sets the run buttons by what the pane then holds.
    const Aplicacao::Ocupacao ocupacao(app);

    amb.interacao.ponteiroOcupado(true);
    linha = kEsconder;
    Q_EMIT arvore.visibilidadePedida(false);
    linha = kLimpar;
    arvore.limpar();
    linha = kFlags;
    estado.ProgramaComLocal.fill(false);

    auto terminar = [&] {
        Q_EMIT arvore.visibilidadePedida(true);
        amb.interacao.ponteiroOcupado(false);
    };
    auto falhar = [&](const Erro& e) {
        terminar();
        amb.interacao.mensagem(fTextoErro(e, linha), Icone::aviso, Botoes::ok);
    };

    linha = kAbrirBanco;
    // Waiting for a database another copy of the updater holds, the window keeps painting;
    // the fill has every command disabled, so nothing can reach the database meanwhile.
    auto banco =
        abrirBancoUpdater(amb.config, erro, [&amb] { amb.interacao.processarMensagens(); });
    if (!banco) return falhar(erro);
    linha = kAbrirConsulta;
    auto rs = banco->abrirConsulta(consultaLocaisOrdenada(), {}, erro);
    if (!rs) return falhar(erro);

    // One look at the files other processes hold serves every location.
    const auto abertos = plataforma::ArquivosAbertos::capturar();
    int anterior = -1;
    bool primeiro = true;
    while (!rs->Eof()) {
        linha = kLerPrograma;
        const QVariant valorPrograma = rs->campo(QStringLiteral("LOC_PROGRAMA"), &erro);
        if (erro) return falhar(erro);
        const int numero = valorPrograma.toInt();
        const Programa* prog = programa(numero);
        if (!prog) {
            return falhar(
                {erros::kArgumentoInvalido, QStringLiteral("Argumento inválido (programa %1).")
                                                .arg(valorPrograma.toString())});
        }
        if (primeiro || numero != anterior) {
            linha = kNoPrograma;
            arvore.adicionar({}, chavePrograma(numero), prog->nome, imagemDoPrograma(numero));
            estado.ProgramaComLocal[static_cast<std::size_t>(numero)] = true;
            anterior = numero;
            primeiro = false;
        }
        linha = kLerLocal;
        const QString local = rs->campo(QStringLiteral("LOC_LOCAL"), &erro).toString();
        if (erro) return falhar(erro);
        linha = kLerCodigo;
        const qlonglong codigo = rs->campo(QStringLiteral("LOC_COD"), &erro).toLongLong();
        if (erro) return falhar(erro);

        linha = kCaminho;
        const QString caminho = juntarCaminho(local, prog->executavel);

        linha = kEstadoInicial;
        int imagem = imagens::kLiberado;
        QString codigoVersao;
        linha = kTestePasta;
        if (!fExistePasta(local)) {
            imagem = imagens::kInexistente;
        } else {
            // Existence, use and version in one look at the file.
            linha = kTesteEmUso;
            const ExameDeArquivo exame = fExaminarArquivo(amb, caminho, abertos);
            if (exame.emUso) imagem = imagens::kEmUso;
            linha = kTesteExiste;
            if (exame.existe) {
                linha = kLerVersao;
                codigoVersao = fCodigoDaVersao(exame.ProductVersion);
            }
        }

        linha = kNoLocal;
        const QString texto =
            (codigoVersao.isEmpty() ? QStringLiteral("Ausente") : fFormatarVersao(codigoVersao)) +
            QStringLiteral(" - ") + local;
        ModeloArvore::No* no =
            arvore.adicionar(chavePrograma(numero), chaveLocal(numero, codigo), texto, imagem);
        if (!no) return falhar(erroChaveNaoUnica());
        linha = kTag;
        arvore.definirTag(no, caminho);

        linha = kTestePreparo;
        // The window had its turn with the executable's look: this one needs no other.
        if (prog->temPreparo && imagem == imagens::kLiberado &&
            plataforma::emUso(juntarCaminho(local, arquivoPreparo()).toStdString(), abertos))
            arvore.definirImagem(no, imagens::kPreparoEmUso);

        linha = kProximo;
        rs->MoveNext();
    }
    linha = kFechar;
    rs.reset();
    banco.reset();

    linha = kExpandir;
    pExpandirGrupos(arvore);
    linha = kMarcar;
    pMarcarTodos(arvore);
    linha = kMostrar;
    terminar();
}

}  // namespace vvz
