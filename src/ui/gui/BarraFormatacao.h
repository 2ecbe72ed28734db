#pragma once
// The text-format toolbar (font and size galleries, style and alignment buttons, the colour
// popup), the "Legenda" popup with its markup entries, the routines that switch a main
// toolbar's items by id, and the font-name repair. Built on the record toolbar's command-bar
// kit.

#include "ui/MenuFormulario.h"
#include "ui/gui/BarraCadastro.h"

#include <QColor>
#include <QString>

class QObject;

namespace vvz::ui {

/// A combo box of a bar with its drop-down gallery. Choosing an item puts the item's caption in
/// the box and executes the control: the form reads the caption (Text), since installed fonts
/// repeat the ids of the usual ones.
class ComboGaleria : public ControleBarra {
    Q_OBJECT
public:
    ComboGaleria(int id, const QString& caption, const ComboFormatacao& combo, Galeria galeria,
                 QObject* pai);

    QString Text() const { return texto_; }
    void setText(const QString& texto);
    /// The short code of the box's text setting ("FF", "FS").
    QString Parameter() const { return parametro_; }
    int Width() const { return largura_; }
    const Galeria& galeria() const { return galeria_; }

protected:
    QWidget* createWidget(QWidget* pai) override;

private:
    QString texto_;
    QString parametro_;
    int largura_;
    Galeria galeria_;
};

/// The colour selector inside the colour popup: a grid of colours; choosing one sets Color and
/// executes the control.
class SeletorCor : public ControleBarra {
    Q_OBJECT
public:
    SeletorCor(int id, QObject* pai);
    Cor Color() const { return cor_; }
    void setColor(Cor cor) { cor_ = cor; }
    /// The colours offered, row by row.
    static const std::vector<Cor>& cores();

protected:
    QWidget* createWidget(QWidget* pai) override;

private:
    Cor cor_ = 0;
};

/// A label that draws a legend markup (fLerMarcacao).
class RotuloMarcacao : public ControleBarra {
    Q_OBJECT
public:
    RotuloMarcacao(const QString& marcacao, QObject* pai);

protected:
    QWidget* createWidget(QWidget* pai) override;
};

/// A markup colour ("#RRGGBB", "#AARRGGBB" or a name) as the opaque colour it means; invalid
/// when it is none.
QColor fCorQtMarcacao(const QString& vCor);

/// Prepares the component as the record toolbar does and adds the "Standard" toolbar (icons
/// only) with the format controls in their order.
void pCriarBarraFormatacao(CommandBars* vBarras);
/// Adds the "Legenda" popup (id 250) to the toolbar.
ControleBarra* pCriarMenuLegenda(BarraComandos* vBarra, bool vHabilitado);
/// Adds one entry (and, when asked, a separator before it) to the legend popup of the toolbar.
/// vCor is the colour as decimal text; an empty background is "White".
void pAdicionarLegenda(BarraComandos* vBarra, const QString& vTexto, const QString& vCor,
                       const OpcoesLegenda& vOpcoes = {});
/// The same with the options in the order the suite's callers pass them.
void pAdicionarLegenda(BarraComandos* vBarra, const QString& vTexto, const QString& vCor,
                       bool vNegrito, bool vItalico, bool vSublinhado, bool vSeparador,
                       const QString& vFundo = {});

/// The controls from the second to the one before the last (but 503 and 508) take the
/// availability; the first is unchecked; 87, 237 and 238 become available.
void pLiberarMenu(BarraComandos* vBarra, bool vHabilitado);
/// Shows and withdraws the toolbar's controls for the context id.
void pAjustarMenuContexto(BarraComandos* vBarra, int vContexto);

/// "MS Sans Serif" becomes "Microsoft Sans Serif" in the object's FontName property and in a
/// widget's font; an object with neither is left alone.
void pCorrigirFonte(QObject* vObjeto);

}  // namespace vvz::ui
