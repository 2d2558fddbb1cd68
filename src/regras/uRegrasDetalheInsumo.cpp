/*
 * Turns the JSON of one insumo and a regime name into the finished texts of the detail window.
 * EscolherRegimeInsumo comes first: its result names the members that TextoPrecoInsumo and
 * VariacaoMensalInsumo then read. The other text functions need only the JSON, and QuebrarTexto
 * works on any text. No state is kept between calls.
 */
#include "regras/uRegrasDetalheInsumo.h"

#include <vector>

TRegimeInsumo EscolherRegimeInsumo(std::string_view Regime) {
    if (IgualSemCaixa(Regime, RegimeNaoDesonerado))
        return {"preco_naodesonerado", "Não desonerado", "variacao_preco_percentual_naodesonerado"};
    // The empty third field is a signal, not a gap: VariacaoMensalInsumo tests it and answers that
    // the regime has no variation before it reads any number.
    if (IgualSemCaixa(Regime, RegimeSemEncargos))
        return {"preco_semencargos", "Sem encargos", ""};
    if (IgualSemCaixa(Regime, RegimeDesonerado))
        return {"preco_desonerado", "Desonerado", "variacao_preco_percentual_desonerado"};
    // Regime desconhecido: mostra o desonerado, mas sem afirmar uma variação que não foi pedida.
    return {"preco_desonerado", "Desonerado", ""};
}

std::string QuebrarTexto(std::string_view Texto, std::size_t Largura) {
    std::vector<std::string_view> Palavras;
    std::size_t I = 0;
    auto Separador = [](char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n'; };
    while (I < Texto.size()) {
        while (I < Texto.size() && Separador(Texto[I]))
            ++I;
        const std::size_t Inicio = I;
        while (I < Texto.size() && !Separador(Texto[I]))
            ++I;
        if (I > Inicio)
            Palavras.push_back(Texto.substr(Inicio, I - Inicio));
    }

    std::string Resultado;
    std::string Linha;
    // CR LF goes before every line but the first, so the result never ends in a line break. This
    // works because only non-empty lines are closed, which makes an empty Resultado mean "first
    // line".
    auto Fechar = [&] {
        if (!Resultado.empty())
            Resultado += "\r\n";
        Resultado += Linha;
        Linha.clear();
    };
    for (const auto Palavra : Palavras) {
        // Conta em bytes: é o que a caixa de 75 posições sempre contou (acento vale 2).
        if (!Linha.empty() && Linha.size() + 1 + Palavra.size() > Largura) {
            // With Largura 10, "abc defg" holds 8 bytes and adding "hij" would need 8 + 1 + 3 =
            // 12, so the line closes and "hij" starts the next one.
            Fechar();
            Linha = Palavra;
        } else {
            if (!Linha.empty())
                Linha += ' ';
            Linha += Palavra;
        }
    }
    // Writes the last line, which the loop leaves open. Blank text has no words, so the result
    // stays empty.
    if (!Linha.empty())
        Fechar();
    return Resultado;
}

double LerNumeroInsumoJSON(const TJson& Objeto, std::string_view Membro) {
    double Valor = 0;
    if (!LerNumeroMembroJSON(Objeto, Membro, Valor))
        return 0;
    return Valor;
}

std::string TextoRepresentatividade(const TJson& Insumo) {
    if (!Insumo.is_object())
        return "Não informado";
    const auto It = Insumo.find("representativo");
    bool Representativo = false;
    if (It == Insumo.end() || !LerBooleanoJSON(*It, Representativo))
        return "Não informado";
    return Representativo ? "Representativo" : "Representado";
}

std::string TextoClassificacao(const TJson& Insumo) {
    return "TIPO: " + LerTextoJSON(Insumo, "tipo") + "    |    UNIDADE: " + LerTextoJSON(Insumo, "unidade") +
           "    |    FAMÍLIA: " + LerTextoJSON(Insumo, "familia") + "    |    " +
           TextoRepresentatividade(Insumo);
}

std::string TextoPrecoInsumo(const TJson& Insumo, const TRegimeInsumo& Regime) {
    // A missing price is printed as a formatted zero, whereas a missing variation gets its own
    // "não disponível" text.
    return "Preço " + Regime.Rotulo + ": " + FormatarMoeda(LerNumeroInsumoJSON(Insumo, Regime.MembroPreco));
}

TVariacaoPeriodo VariacaoMensalInsumo(const TJson& Insumo, const TRegimeInsumo& Regime) {
    TVariacaoPeriodo R;
    const std::string Anterior = LerTextoJSON(Insumo, "data_referencia_anterior");
    if (Regime.MembroVariacao.empty()) {
        R.Texto = "Variação mensal: não disponível para este regime";
        return R;
    }
    double V = 0;
    // Ausente, nulo ou ilegível ("abc", "nan"): não há variação para mostrar.
    if (!LerNumeroMembroJSON(Insumo, Regime.MembroVariacao, V)) {
        R.Texto = "Variação mensal: não disponível";
        return R;
    }
    // The colour follows the sign of the unrounded value, so only an exact zero is Neutra.
    R.Cor = V > 0 ? TCorVariacao::Alta : (V < 0 ? TCorVariacao::Baixa : TCorVariacao::Neutra);
    R.Texto = "Variação mensal: " + FormatarVariacao(V) + "%";
    if (!Anterior.empty())
        R.Texto += "   |   Referência anterior: " + FormatarReferencia(Anterior);
    return R;
}

std::string TextoOrigemInsumo(const TJson& Resposta, const TJson& Insumo) {
    return "ESTADO: " + LerTextoJSON(Resposta, "estado") +
           "     |     REFERÊNCIA: " + FormatarReferencia(LerTextoJSON(Insumo, "data_referencia")) +
           "     |     ORIGEM DO PREÇO: " + LerTextoJSON(Insumo, "origem_preco");
}

std::string TextoDescricaoInsumo(const TJson& Insumo) {
    std::string Descricao = LerTextoJSON(Insumo, "descricao_detalhada");
    // Trimming serves only the test; a description with content is returned with its own blanks
    // and line breaks.
    if (Aparar(Descricao).empty())
        return "Descrição detalhada não disponível.";
    return Descricao;
}
