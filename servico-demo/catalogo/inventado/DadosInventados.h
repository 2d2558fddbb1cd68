#pragma once
// Tabelas do catálogo inventado: fatores regionais por UF e as famílias de insumos com as variantes.

#include "catalogo/inventado/Catalogo.h"

#include <array>
#include <vector>

struct TFatoresUF {
    const char* UF;
    double Material;    // multiplica o preço de materiais e equipamentos
    double Salario;     // multiplica o salário-hora
    double EncargosDes; // encargos sociais sobre o salário, regime desonerado
    double EncargosNao; // idem, não desonerado
};

// Na ordem de UFs(), "BR" primeiro (média das demais; não usado no cálculo direto).
extern const std::array<TFatoresUF, 28> FatoresUF;

struct TVariante {
    const char* Texto;
    double Preco; // preço-base (material, equipamento) ou salário-hora sem encargos (mão de obra)
};

struct TFamilia {
    const char* Id;
    TTipoInsumo Tipo;
    const char* Familia;
    const char* Unidade;
    const char* Modelo;    // "{}" recebe o texto da variante
    const char* Descricao; // primeira frase da descrição detalhada
    std::vector<TVariante> Variantes;
};

// Na ordem em que os códigos são distribuídos: mudar a ordem muda os códigos.
extern const std::vector<TFamilia> FamiliasInventadas;
