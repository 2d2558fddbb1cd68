#pragma once
// Planilha de teste no formato publicado da planilha mensal do SINAPI, escrita com a libxlsxwriter:
// linhas de título, cabeçalho mesclado em duas linhas, uma coluna de preço por UF (pares custo e %AS
// nas composições) e a aba "Analítico" com as linhas de cada composição seguidas dos seus itens.

#include <xlsxwriter.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline const std::vector<std::string> UFsPlanilha = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO",
                                                     "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR",
                                                     "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

// Regime 0: ISD/CSD (não desonerado); 1: ICD/CCD (desonerado); 2: ISE/CSE (sem encargos).
inline double PrecoPlanilha(double Base, std::size_t Uf, int Regime, double Acrescimo) {
    return Base + static_cast<double>(Uf) + Regime * 0.5 + Acrescimo;
}
inline double ParcelaPlanilha(std::size_t Uf) {
    return 40 + static_cast<double>(Uf) * 0.5;
}

// Número no formato brasileiro, como texto: 1234.5 -> "1.234,50".
inline std::string TextoBrasileiro(double V, int Casas = 2) {
    char B[64];
    std::snprintf(B, sizeof B, "%.*f", Casas, V);
    std::string S(B), Inteira = S.substr(0, S.find('.')), Frac = S.substr(S.find('.') + 1), R;
    for (std::size_t I = 0; I < Inteira.size(); ++I) {
        if (I > 0 && (Inteira.size() - I) % 3 == 0)
            R += '.';
        R += Inteira[I];
    }
    return R + "," + Frac;
}

struct TInsumoPlanilha {
    std::string Codigo;
    bool CodigoComoTexto = false;
    std::string Nome, Unidade, Classe, Origem;
    double Base = 0;
    bool PrecoComoTexto = false; // "1.234,56" em vez de número
    bool SemPrecoAC = false;     // "-" na coluna do AC
};

struct TItemPlanilha {
    bool EhComposicao = false;
    std::string Codigo, Nome, Unidade;
    double Coeficiente = 0;
    bool ComoTexto = false;
};

struct TComposicaoPlanilha {
    int64_t Codigo = 0;
    std::string Nome, Unidade, Grupo;
    double Base = 0;
    std::vector<TItemPlanilha> Itens;
};

struct TPlanilhaSinapi {
    std::vector<TInsumoPlanilha> Insumos;
    std::vector<TComposicaoPlanilha> Composicoes;
    double Acrescimo = 0;                                     // somado a todo preço: outro mês
    std::string TextoDescricaoInsumo = "Descrição do Insumo"; // para testar um cabeçalho renomeado
    bool SemAbaCSE = false;
    bool CabecalhoMesclado = true;
    bool MemoriaConstante = false; // planilhas grandes: textos em linha, memória constante
};

inline bool EscreverPlanilhaSinapi(const std::string& Arquivo, const TPlanilhaSinapi& P) {
    lxw_workbook_options Opcoes = {};
    Opcoes.constant_memory = P.MemoriaConstante ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* Wb = workbook_new_opt(Arquivo.c_str(), &Opcoes);
    if (!Wb)
        return false;
    auto Texto = [](lxw_worksheet* Ws, lxw_row_t L, lxw_col_t C, const std::string& T) {
        worksheet_write_string(Ws, L, C, T.c_str(), nullptr);
    };
    // Cabeçalho fixo de uma coluna: mesclado sobre as duas linhas do cabeçalho quando pedido.
    auto Fixo = [&](lxw_worksheet* Ws, lxw_col_t C, const std::string& T) {
        if (P.CabecalhoMesclado)
            worksheet_merge_range(Ws, 9, C, 10, C, T.c_str(), nullptr);
        else
            Texto(Ws, 9, C, T);
    };
    auto Titulos = [&](lxw_worksheet* Ws, const std::string& Relatorio) {
        Texto(Ws, 0, 0, "SINAPI - SISTEMA NACIONAL DE PESQUISA DE CUSTOS E ÍNDICES DA CONSTRUÇÃO CIVIL");
        Texto(Ws, 1, 0, Relatorio);
        Texto(Ws, 3, 0, "Mês de referência: 01/2025");
    };
    workbook_add_worksheet(Wb, "Menu");
    const char* AbasInsumos[] = {"ISD", "ICD", "ISE"};
    for (int R = 0; R < 3; ++R) {
        lxw_worksheet* Ws = workbook_add_worksheet(Wb, AbasInsumos[R]);
        Titulos(Ws, std::string("Relatório de insumos - ") + AbasInsumos[R]);
        Fixo(Ws, 0, "Classificação");
        Fixo(Ws, 1, "Código do Insumo");
        Fixo(Ws, 2, R == 0 ? P.TextoDescricaoInsumo : "Descrição do Insumo");
        Fixo(Ws, 3, "Unidade");
        Fixo(Ws, 4, "Origem de Preço");
        const lxw_row_t LinhaUF = P.CabecalhoMesclado ? 10 : 9;
        if (P.CabecalhoMesclado)
            worksheet_merge_range(Ws, 9, 5, 9, 5 + 26, "Preço Mediano (R$)", nullptr);
        for (std::size_t U = 0; U < 27; ++U)
            Texto(Ws, LinhaUF, static_cast<lxw_col_t>(5 + U), UFsPlanilha[U]);
        lxw_row_t L = LinhaUF + 1;
        Texto(Ws, L++, 0, "MATERIAIS E SERVIÇOS"); // linha de grupo: lida, não mantida
        for (const auto& I : P.Insumos) {
            Texto(Ws, L, 0, I.Classe);
            if (I.CodigoComoTexto)
                Texto(Ws, L, 1, I.Codigo);
            else
                worksheet_write_number(Ws, L, 1, std::stod(I.Codigo), nullptr);
            Texto(Ws, L, 2, I.Nome);
            Texto(Ws, L, 3, I.Unidade);
            Texto(Ws, L, 4, I.Origem);
            for (std::size_t U = 0; U < 27; ++U) {
                const double V = PrecoPlanilha(I.Base, U, R, P.Acrescimo);
                const auto C = static_cast<lxw_col_t>(5 + U);
                if (U == 0 && I.SemPrecoAC)
                    Texto(Ws, L, C, "-");
                else if (I.PrecoComoTexto)
                    Texto(Ws, L, C, TextoBrasileiro(V));
                else
                    worksheet_write_number(Ws, L, C, V, nullptr);
            }
            ++L;
        }
    }
    const char* AbasComposicoes[] = {"CSD", "CCD", "CSE"};
    for (int R = 0; R < 3; ++R) {
        if (R == 2 && P.SemAbaCSE)
            continue;
        lxw_worksheet* Ws = workbook_add_worksheet(Wb, AbasComposicoes[R]);
        Titulos(Ws, std::string("Relatório de composições - ") + AbasComposicoes[R]);
        Fixo(Ws, 0, "Grupo");
        Fixo(Ws, 1, "Código da Composição");
        Fixo(Ws, 2, "Descrição");
        Fixo(Ws, 3, "Unidade");
        for (std::size_t U = 0; U < 27; ++U) {
            const auto C = static_cast<lxw_col_t>(4 + 2 * U);
            if (P.CabecalhoMesclado) {
                worksheet_merge_range(Ws, 9, C, 9, C + 1, UFsPlanilha[U].c_str(), nullptr);
                Texto(Ws, 10, C, "Custo (R$)");
                Texto(Ws, 10, C + 1, "%AS");
            } else {
                Texto(Ws, 9, C, UFsPlanilha[U]);
                Texto(Ws, 9, C + 1, "%AS");
            }
        }
        lxw_row_t L = P.CabecalhoMesclado ? 11 : 10;
        for (const auto& Comp : P.Composicoes) {
            Texto(Ws, L, 0, Comp.Grupo);
            worksheet_write_number(Ws, L, 1, static_cast<double>(Comp.Codigo), nullptr);
            Texto(Ws, L, 2, Comp.Nome);
            Texto(Ws, L, 3, Comp.Unidade);
            for (std::size_t U = 0; U < 27; ++U) {
                const auto C = static_cast<lxw_col_t>(4 + 2 * U);
                worksheet_write_number(Ws, L, C, PrecoPlanilha(Comp.Base, U, R, P.Acrescimo), nullptr);
                if (U % 2 == 0)
                    worksheet_write_number(Ws, L, C + 1, ParcelaPlanilha(U), nullptr);
                else
                    Texto(Ws, L, C + 1, TextoBrasileiro(ParcelaPlanilha(U)));
            }
            ++L;
        }
    }
    lxw_worksheet* Ws = workbook_add_worksheet(Wb, "Analítico");
    Texto(Ws, 0, 0, "SINAPI - RELATÓRIO ANALÍTICO DE COMPOSIÇÕES");
    const char* Cab[] = {"Grupo",   "Código da Composição", "Tipo Item", "Código do Item", "Descrição",
                         "Unidade", "Coeficiente",          "Situação"};
    for (lxw_col_t C = 0; C < 8; ++C)
        Texto(Ws, 4, C, Cab[C]);
    lxw_row_t L = 5;
    for (const auto& Comp : P.Composicoes) {
        Texto(Ws, L, 0, Comp.Grupo);
        worksheet_write_number(Ws, L, 1, static_cast<double>(Comp.Codigo), nullptr);
        Texto(Ws, L, 4, Comp.Nome);
        Texto(Ws, L, 5, Comp.Unidade);
        Texto(Ws, L, 7, "COM PREÇO");
        ++L;
        for (const auto& I : Comp.Itens) {
            Texto(Ws, L, 0, Comp.Grupo);
            worksheet_write_number(Ws, L, 1, static_cast<double>(Comp.Codigo), nullptr);
            Texto(Ws, L, 2, I.EhComposicao ? "COMPOSICAO" : "INSUMO");
            worksheet_write_number(Ws, L, 3, std::stod(I.Codigo), nullptr);
            Texto(Ws, L, 4, I.Nome);
            Texto(Ws, L, 5, I.Unidade);
            if (I.ComoTexto)
                Texto(Ws, L, 6, TextoBrasileiro(I.Coeficiente, 7));
            else
                worksheet_write_number(Ws, L, 6, I.Coeficiente, nullptr);
            ++L;
        }
    }
    workbook_add_worksheet(Wb, "Analítico com Custo");
    return workbook_close(Wb) == LXW_NO_ERROR;
}

// A planilha dos testes e do exemplo do README: três insumos (um com código e preço como texto, um sem
// preço no AC), quatro composições e um ciclo no analítico.
inline TPlanilhaSinapi PlanilhaPadrao(double Acrescimo = 0) {
    TPlanilhaSinapi P;
    P.Acrescimo = Acrescimo;
    // Código, como texto, descrição, unidade, classificação, origem, base, preço como texto, sem preço no AC.
    P.Insumos = {
        {"370", false, "AREIA MEDIA - POSTO JAZIDA/FORNECEDOR (RETIRADO NA JAZIDA, SEM TRANSPORTE)", "M3",
         "MATERIAL", "C", 100.25, false, false},
        {"1379", false, "CIMENTO PORTLAND COMPOSTO CP II-32", "KG", "MATERIAL", "C", 0.75, false, true},
        {"4750", true, "PEDREIRO (HORISTA)", "H", "MAO DE OBRA", "CR", 1220.5, true, false},
    };
    P.Composicoes = {
        {87292,
         "ARGAMASSA TRAÇO 1:2:8 PARA EMBOÇO, PREPARO MECÂNICO COM BETONEIRA 400 L",
         "M3",
         "ARGAMASSAS",
         500,
         {{false, "370", "AREIA MEDIA", "M3", 1.1, false},
          {false, "1379", "CIMENTO PORTLAND", "KG", 250, true},
          {false, "4750", "PEDREIRO", "H", 10.5, false}}},
        {87878,
         "CHAPISCO APLICADO EM ALVENARIAS E ESTRUTURAS DE CONCRETO",
         "M2",
         "REVESTIMENTOS",
         10,
         {{true, "87292", "ARGAMASSA TRAÇO 1:2:8", "M3", 0.0042, false},
          {false, "4750", "PEDREIRO", "H", 0.1, false}}},
        {90000,
         "COMPOSICAO EM CICLO A",
         "UN",
         "TESTE",
         20,
         {{true, "90001", "COMPOSICAO EM CICLO B", "UN", 2, false},
          {false, "370", "AREIA MEDIA", "M3", 1, false}}},
        {90001,
         "COMPOSICAO EM CICLO B",
         "UN",
         "TESTE",
         30,
         {{true, "90000", "COMPOSICAO EM CICLO A", "UN", 3, false}}},
    };
    return P;
}
