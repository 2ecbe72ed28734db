/*
 * Drives the locations form over TABELA_LOCAIS. It holds the form's field values, moves through
 * the rows of the result set, and saves, inserts and deletes rows, asking before changes are lost.
 * pSetarBanco opens the database and must succeed before any other command acts, since each checks
 * aberta() first. Values move between the fields and the current row only through
 * pTransferirCampos, which picks each field's handling by its control name prefix. The flags
 * alterado_ and inclusao_ hold the edit state. pPerguntarGravacao reports through podeProsseguir_
 * whether a pending move, new row or close may go on.
 */
#include "RegistroLocais.h"

#include "base/Caminhos.h"
#include "base/Programas.h"
#include "registry/BancoUpdater.h"
#include "update/Utilitarios.h"

namespace vvz {

namespace {

const QString kCampoPrograma = QStringLiteral("LOC_PROGRAMA");
const QString kCampoCodigo = QStringLiteral("LOC_COD");
const QString kCampoLocal = QStringLiteral("LOC_LOCAL");

/// The binding rule of a control, picked by the first two letters of its upper-cased name.
enum class Regra { texto, lista, marca, nenhuma };

// "cbPrograma" upper-cases to "CB" and gives lista. A name shorter than two letters or with any
// other prefix gives nenhuma, and transfers skip it.
Regra regraDoControle(const QString& controle) {
    const QString prefixo = controle.toUpper().left(2);
    if (prefixo == QLatin1String("TX")) return Regra::texto;
    if (prefixo == QLatin1String("CB")) return Regra::lista;
    if (prefixo == QLatin1String("CK")) return Regra::marca;
    return Regra::nenhuma;
}

QString textoErroOperacao(const Erro& erro) {
    return QStringLiteral("Ocorreu o erro %1 e a operação será cancelada!").arg(erro.numero);
}

}  // namespace

QString RegistroLocais::titulo() {
    return QStringLiteral("Computadores");
}

QStringList RegistroLocais::itensPrograma() {
    QStringList itens;
    // One item per program in table order, so an item's index is the program number stored in the
    // field.
    for (const Programa& p : programas()) itens << p.nomeNaFicha;
    return itens;
}

QString RegistroLocais::tituloSelecaoPasta() {
    return QStringLiteral("Local de gravação do arquivo.");
}

RegistroLocais::RegistroLocais(Ambiente& amb, QObject* parent) : QObject(parent), amb_(amb) {
    // In the form's control order; nothing is chosen until the first load or clear.
    campos_ = {{cbPrograma, kCampoPrograma, -1},
               {txCodigo, kCampoCodigo, QString()},
               {txtLocal, kCampoLocal, QString()}};
}

RegistroLocais::~RegistroLocais() = default;

// Both the connection and the result set must be held. pSetarBanco drops both when either one
// fails to open.
bool RegistroLocais::aberta() const {
    return banco_ && RSCadastro_;
}

RegistroLocais::Campo* RegistroLocais::campo(const QString& controle) {
    for (Campo& c : campos_)
        if (c.controle.compare(controle, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

// The const lookup reuses the non-const search and changes nothing.
const RegistroLocais::Campo* RegistroLocais::campo(const QString& controle) const {
    return const_cast<RegistroLocais*>(this)->campo(controle);
}

QVariant RegistroLocais::valorCampo(const QString& controle) const {
    const Campo* c = campo(controle);
    return c ? c->valor : QVariant();
}

int RegistroLocais::programa() const {
    return valorCampo(cbPrograma).toInt();
}

QString RegistroLocais::codigo() const {
    return valorCampo(txCodigo).toString();
}

QString RegistroLocais::local() const {
    return valorCampo(txtLocal).toString();
}

// Any index outside 0..3, such as -1 from an empty choice, stores -1. Every edit marks the record
// changed and clears the status line.
void RegistroLocais::definirPrograma(int indice) {
    const bool valido = indice >= 0 && indice < kNumeroProgramas;
    campo(cbPrograma)->valor = valido ? indice : -1;
    alterado_ = true;
    situacao_.clear();
}

void RegistroLocais::definirLocal(const QString& texto) {
    campo(txtLocal)->valor = texto;
    alterado_ = true;
    situacao_.clear();
}

// Zero while no result set is open.
int RegistroLocais::total() const {
    return RSCadastro_ ? RSCadastro_->RecordCount() : 0;
}

void RegistroLocais::pedirFoco(const QString& controle) {
    Q_EMIT focoPedido(controle);
}

void RegistroLocais::pFechar() {
    RSCadastro_.reset();
    banco_.reset();
}

// The flags pick the direction. With gravar, the fields are written into the row being edited;
// otherwise limpar blanks the fields; otherwise the fields are read from the current row. A write
// stops at the first failing field and returns that error. In every case the record counts as
// unchanged afterwards, so a caller whose operation fails must set alterado_ again.
Erro RegistroLocais::pTransferirCampos(bool limpar, bool gravar) {
    Erro resultado;
    for (Campo& c : campos_) {
        const Regra regra = regraDoControle(c.controle);
        if (regra == Regra::nenhuma) continue;
        if (gravar) {
            // The code is the database's own: it is read, never written.
            if (regra == Regra::texto && c.controle.toUpper() == QLatin1String("TXCODIGO"))
                continue;
            QVariant valor;
            switch (regra) {
                case Regra::texto:
                    // An empty text is stored as null.
                    valor = c.valor.toString().isEmpty() ? QVariant() : c.valor.toString();
                    break;
                case Regra::lista:
                    valor = c.valor.toInt();
                    break;
                default:
                    // A check box stores true for any nonzero value.
                    valor = c.valor.toInt() != 0;
                    break;
            }
            if (Erro e = RSCadastro_->definir(c.dataField, valor)) {
                resultado = e;
                break;
            }
        } else if (limpar) {
            // A cleared list field holds 0, which is program 0, not the -1 of the constructor.
            c.valor = regra == Regra::texto ? QVariant(QString()) : QVariant(0);
        } else {
            const QVariant v = RSCadastro_->campo(c.dataField);
            switch (regra) {
                case Regra::texto:
                    // A null reads as empty text or as 0, so a read never leaves a null in a
                    // field.
                    c.valor = v.isNull() ? QString() : v.toString();
                    break;
                case Regra::lista:
                    c.valor = v.isNull() ? 0 : v.toInt();
                    break;
                default:
                    c.valor = v.isNull() ? 0 : (v.toBool() ? 1 : 0);
                    break;
            }
        }
    }
    alterado_ = false;
    return resultado;
}

bool RegistroLocais::pSetarBanco() {
    // Any earlier connection is dropped before reopening.
    pFechar();
    Erro erro;
    banco_ = abrirBancoUpdater(amb_.config, erro, [this] { amb_.interacao.processarMensagens(); });
    if (banco_)
        RSCadastro_ =
            banco_->abrirConsulta(QStringLiteral("SELECT * FROM TABELA_LOCAIS"), {}, erro);
    if (!aberta()) {
        // Without its database the form has nothing to show: the operator reads why, and the
        // window goes.
        pFechar();
        amb_.interacao.mensagem(fTextoErro(erro), Icone::aviso, Botoes::ok);
        Q_EMIT fechamentoPedido();
        return false;
    }
    ultimaPosicao_ = -1;
    // An empty table opens straight into insert mode.
    if (RSCadastro_->RecordCount() == 0) {
        pEntrarInclusao();
        return true;
    }
    inclusao_ = false;
    fMostrarLinha(0);
    return true;
}

void RegistroLocais::pMostrarPosicao() {
    // Positions are zero-based inside and one-based on screen: row 0 of 5 shows " Registro 1/5".
    mostrador_ = QStringLiteral(" Registro %1/%2").arg(ultimaPosicao_ + 1).arg(total());
}

bool RegistroLocais::fMostrarLinha(int posicao) {
    // A truthy result from setAbsolutePosition means the move failed. Nothing shown changes, and
    // false is returned.
    if (RSCadastro_->setAbsolutePosition(posicao)) return false;
    ultimaPosicao_ = posicao;
    situacao_.clear();
    pMostrarPosicao();
    pTransferirCampos(false, false);
    Q_EMIT registroAtualizado();
    return true;
}

bool RegistroLocais::mudarPosicao(int posicao) {
    // A move is refused while closed, in insert mode, to the row already shown, or outside
    // 0..total()-1.
    if (!aberta() || inclusao_ || posicao == ultimaPosicao_ || posicao < 0 || posicao >= total())
        return false;
    // Pending changes are offered for saving first. When the offered save fails, the view is
    // refreshed on the row that did not move.
    pPerguntarGravacao();
    if (!podeProsseguir_) {
        Q_EMIT registroAtualizado();
        return false;
    }
    return fMostrarLinha(posicao);
}

void RegistroLocais::pPerguntarGravacao() {
    podeProsseguir_ = true;
    if (!alterado_) return;
    const Escolha r =
        amb_.interacao.mensagem(QStringLiteral("O registro atual foi Alterado. Deseja gravá-lo ?"),
                                Icone::pergunta, Botoes::simNao);
    // Answering No lets the pending step go on, and the next read of the fields drops the changes.
    if (r != Escolha::sim) return;
    // Only a save that goes through lets the pending move or close go on.
    podeProsseguir_ = false;
    // The save runs through executarComando, and a successful pGravarRegistro sets podeProsseguir_
    // back to true.
    executarComando(kComandoGravar);
}

void RegistroLocais::pEntrarInclusao() {
    // The row shown is remembered so that Cancel can return to it.
    posicaoSalva_ = ultimaPosicao_;
    inclusao_ = true;
    pTransferirCampos(true, false);
    mostrador_ = QStringLiteral(" Inclusão");
    situacao_.clear();
    pedirFoco(cbPrograma);
    Q_EMIT registroAtualizado();
}

void RegistroLocais::pNovoRegistro() {
    if (!aberta() || inclusao_) return;
    pPerguntarGravacao();
    if (!podeProsseguir_) return;
    pEntrarInclusao();
}

void RegistroLocais::pErroDeOperacao(const Erro& erro) {
    // Nothing of the failed write stays pending in the result set: the next row shown is read
    // as it is, not through the draft of this one.
    RSCadastro_->CancelUpdate();
    amb_.interacao.mensagem(textoErroOperacao(erro), Icone::erro, Botoes::ok);
}

bool RegistroLocais::pGravarRegistro() {
    if (!aberta() || !alterado_) return false;
    if (fCritica()) return false;
    // An insert appends a row and an edit opens the current one. The fields are then written and
    // the row stored, each step only if the one before succeeded.
    Erro erro = inclusao_ ? RSCadastro_->AddNew() : RSCadastro_->Edit();
    if (!erro) erro = pTransferirCampos(false, true);
    if (!erro) erro = RSCadastro_->Update();
    if (erro) {
        // The input stays in the fields, still marked as changed, for the operator to correct.
        alterado_ = true;
        pErroDeOperacao(erro);
        podeProsseguir_ = false;
        // AbsolutePosition below 0 means the current row is gone.
        if (!inclusao_ && RSCadastro_->AbsolutePosition() < 0) {
            // Another user deleted the row meanwhile: it has left the set.
            alterado_ = false;
            pMostrarPrimeiraOuIncluir();
        }
        Q_EMIT registroAtualizado();
        return false;
    }

    // The row as stored: the one shown, or the new one, which joins the end of the set.
    const int atual = RSCadastro_->AbsolutePosition();
    // After an insert the new row is read at the end of the set. ultimoGravado_ keeps its code,
    // program and folder.
    if (inclusao_) RSCadastro_->MoveLast();
    ultimoGravado_ = RegistroLocal{RSCadastro_->campo(kCampoCodigo).toLongLong(),
                                   RSCadastro_->campo(kCampoPrograma).toInt(),
                                   RSCadastro_->campo(kCampoLocal).toString()};
    if (inclusao_) {
        // Insert mode stays on: the set goes back to the earlier row, and blank fields wait for
        // the next location.
        if (atual >= 0) RSCadastro_->setAbsolutePosition(atual);
        pTransferirCampos(true, false);
        pedirFoco(cbPrograma);
    } else {
        pTransferirCampos(false, false);
    }
    // Marks in the shared state that the table changed.
    amb_.estado.LocaisAlterados = true;
    alterado_ = false;
    podeProsseguir_ = true;
    // In insert mode the fields are cleared at once: without a word the operator could not
    // tell a save from a lost input.
    situacao_ = QStringLiteral("Registro gravado.");
    Q_EMIT registroAtualizado();
    return true;
}

bool RegistroLocais::pDeletarRegistro() {
    if (!aberta() || inclusao_) return false;
    if (amb_.interacao.mensagem(QStringLiteral("Deseja deletar o registro selecionado ?"),
                                Icone::pergunta, Botoes::simNao) != Escolha::sim)
        return false;
    // Delete reports a failure as a truthy error.
    if (Erro erro = RSCadastro_->Delete()) {
        pErroDeOperacao(erro);
        // A row another user deleted has left the set: show what is there now.
        if (RSCadastro_->AbsolutePosition() < 0) {
            alterado_ = false;
            pMostrarPrimeiraOuIncluir();
        }
        return false;
    }
    alterado_ = false;
    amb_.estado.LocaisAlterados = true;
    // After a delete the first row is shown, or insert mode starts when the table is now empty.
    pMostrarPrimeiraOuIncluir();
    situacao_ = QStringLiteral("Registro deletado.");
    Q_EMIT registroAtualizado();
    return true;
}

void RegistroLocais::pMostrarPrimeiraOuIncluir() {
    if (total() == 0) {
        pEntrarInclusao();
        return;
    }
    ultimaPosicao_ = -1;
    fMostrarLinha(0);
}

void RegistroLocais::pCancelarOperacao() {
    if (!aberta()) return;
    situacao_.clear();
    if (!inclusao_) {
        // Cancel during an edit rereads the current row into the fields, dropping the edits, but
        // only while that row still exists.
        if (RSCadastro_->AbsolutePosition() >= 0) pTransferirCampos(false, false);
        Q_EMIT registroAtualizado();
        return;
    }
    // The input is discarded without a question: Cancel is the answer.
    alterado_ = false;
    const int salva = posicaoSalva_;
    // Reopening rereads the table. If the table is now empty, insert mode comes back and nothing
    // more is done.
    if (!pSetarBanco() || inclusao_) return;
    // A row that no longer exists leaves the first one shown.
    if (salva > 0) fMostrarLinha(salva);
}

void RegistroLocais::executarComando(int id) {
    switch (id) {
        case kComandoNovo:
            if (!novoDisponivel()) return;
            pNovoRegistro();
            // Focus is asked for again even when pNovoRegistro did not enter insert mode.
            pedirFoco(cbPrograma);
            return;
        case kComandoCancelar:
            pCancelarOperacao();
            return;
        case kComandoGravar:
            pGravarRegistro();
            return;
        case kComandoDeletar:
            pDeletarRegistro();
            return;
        default:
            return;
    }
}

// Returns false after showing the error when the check itself fails. Otherwise it returns true and
// duplicado carries the answer for this program, folder and code.
bool RegistroLocais::fLocalJaInformado(bool& duplicado) {
    Erro erro = fLocalDuplicado(amb_.config, programa(), local(), codigo().toLongLong(), duplicado,
                                [this] { amb_.interacao.processarMensagens(); });
    if (erro) {
        amb_.interacao.mensagem(fTextoErro(erro), Icone::aviso, Botoes::ok);
        return false;
    }
    return true;
}

// Returns true when the record is refused. The checks cover the program, an empty folder, the
// executable in the folder and a duplicate, and each refusal shows its message and moves focus.
bool RegistroLocais::fCritica() {
    bool recusado = false;
    auto recusar = [&](const QString& texto, const QString& controle) {
        amb_.interacao.mensagem(texto, Icone::erro, Botoes::ok);
        pedirFoco(controle);
        recusado = true;
    };

    const Programa* prog = vvz::programa(programa());
    if (!prog) recusar(QStringLiteral("Informe qual o programa usado!"), cbPrograma);
    const bool semLocal = local().trimmed().isEmpty();
    if (!recusado && semLocal)
        recusar(QStringLiteral("O campo Local não pode estar vazio!"), txtLocal);
    // A folder not given has nothing more to check: the operator reads one message and finds
    // the box as left, not holding a lone separator.
    if (semLocal) {
        Q_EMIT registroAtualizado();
        return true;
    }

    const QChar separador = separadorCaminho();
    // A folder given without its trailing separator gets one through definirLocal, which also
    // marks the record changed.
    if (!local().endsWith(separador)) definirLocal(local() + separador);
    // Runs even after a refusal, as the operator is told everything that is wrong at once.
    if (!prog || !fExisteArquivo(amb_, local() + prog->executavel))
        recusar(QStringLiteral("Não existe este programa no local informado!"), cbPrograma);

    // The duplicate lookup runs only when every earlier check passed.
    if (!recusado) {
        bool duplicado = false;
        if (!fLocalJaInformado(duplicado)) {
            pedirFoco(cbPrograma);
            recusado = true;
        } else if (duplicado) {
            recusar(QStringLiteral("Este local já foi informado para este programa!"), cbPrograma);
        }
    }
    Q_EMIT registroAtualizado();
    return recusado;
}

void RegistroLocais::pSelecionarPasta() {
    const QString escolhida = amb_.interacao.escolherPasta(tituloSelecaoPasta(), local());
    // A cancelled dialog or a blank answer leaves the folder as it was.
    if (escolhida.trimmed().isEmpty()) return;
    definirLocal(escolhida);
    const QChar separador = separadorCaminho();
    // A folder that does not exist is rejected and the box is emptied.
    if (fExistePasta(escolhida)) {
        if (!escolhida.endsWith(separador)) definirLocal(escolhida + separador);
    } else {
        amb_.interacao.mensagem(QStringLiteral("Caminho incorreto!"), Icone::erro, Botoes::ok);
        definirLocal(QString());
    }
    Q_EMIT registroAtualizado();
}

bool RegistroLocais::fPodeFechar() {
    // A form that is not open closes at once. Otherwise pending changes are offered for saving,
    // and a failed save keeps the window open.
    if (!aberta()) return true;
    pPerguntarGravacao();
    if (!podeProsseguir_) return false;
    pFechar();
    return true;
}

bool RegistroLocais::fIrParaCodigo(qint64 codigo) {
    if (!aberta() || inclusao_) return false;
    const int atual = RSCadastro_->AbsolutePosition();
    int achada = -1;
    // Walks the set row by row comparing codes, and the loop stops at the first match.
    for (int i = 0; i < total() && achada < 0; ++i) {
        RSCadastro_->setAbsolutePosition(i);
        if (RSCadastro_->campo(kCampoCodigo).toLongLong() == codigo) achada = i;
    }
    // The set goes back to its row, so a save asked for by mudarPosicao writes the row the
    // operator edited.
    if (atual >= 0) RSCadastro_->setAbsolutePosition(atual);
    if (achada < 0) return false;
    // The row already shown counts as found. Otherwise the move can still be stopped by the save
    // question.
    return achada == ultimaPosicao_ || mudarPosicao(achada);
}

}  // namespace vvz
