/*
 * Builds a deterministic demo price catalogue in memory and answers lookups and price queries on
 * it. The constructor generates the months, then the inputs from a fixed table of product
 * families, then the compositions that consume inputs. Prices are not stored: each query
 * recomputes them from an input's base price, a regional factor and pseudorandom terms seeded by
 * the input's name, so equal queries give equal answers. Compositions are priced through a
 * flattened list of inputs and quantities. Inputs, states and months are passed around as
 * positions in their lists, and state position 0 means the national average.
 */
#include "Catalogo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace {

// ---- Números pseudoaleatórios determinísticos ----

uint64_t Misturar(uint64_t X) {
    // Adding a constant first keeps an input of 0 from staying 0 through the shifts and products
    // below. Arithmetic is unsigned, so overflow wraps modulo 2^64 by definition and the result is
    // the same on every platform.
    X += 0x9E3779B97F4A7C15ull;
    // Each xor-shift and each product by an odd constant can be undone, so two different inputs
    // cannot collide here. The shifts bring high bits down, because multiplication alone carries
    // changes only upwards.
    X = (X ^ (X >> 30)) * 0xBF58476D1CE4E5B9ull;
    X = (X ^ (X >> 27)) * 0x94D049BB133111EBull;
    return X ^ (X >> 31);
}

// B is mixed before the xor so that the order of the keys counts. With a plain A ^ B, swapped keys
// would give the same result and two equal keys would cancel to 0.
uint64_t Combinar(uint64_t A, uint64_t B) {
    return Misturar(A ^ Misturar(B));
}

// Valor em [0, 1) que depende só das chaves.
double Acaso(uint64_t A, uint64_t B = 0, uint64_t C = 0) {
    // The shift keeps the top 53 bits, which a double holds exactly, and the factor is 1/2^53. The
    // largest result is (2^53 - 1)/2^53, so 1.0 is never reached. Omitted keys count as 0 and are
    // still mixed in: Acaso(S, 1) equals Acaso(S, 1, 0) and differs from a draw with 11 as third
    // key.
    return static_cast<double>(Combinar(Combinar(A, B), C) >> 11) * (1.0 / 9007199254740992.0);
}

// Turns a name into the seed for its draws. The hash takes in one byte at a time, so the same
// letters in another order give another seed, and editing a single character of a product name
// changes its whole simulated price history.
uint64_t SementeTexto(std::string_view Texto) {
    uint64_t H = 1469598103934665603ull;
    // Reading the bytes as unsigned matters for accented text: a signed char of 0x80 or more would
    // be sign-extended and flip the upper bits of H, making the seeds depend on the platform.
    for (unsigned char Ch : Texto)
        H = (H ^ Ch) * 1099511628211ull;
    // The final mixing spreads the last bytes over the whole word, since they have been through
    // few multiplications by then.
    return Misturar(H);
}

// ---- Estados: fatores regionais inventados ----

struct TFatoresUF {
    // Matched exactly by PosicaoUF, so it stays in upper case.
    const char* UF;
    double Material;    // multiplica o preço de materiais e equipamentos
    double Salario;     // multiplica o salário-hora
    // A fraction added to the wage: with 0.881, an hourly wage of 10.00 becomes 10.00 * 1.881 =
    // 18.81.
    double EncargosDes; // encargos sociais sobre o salário, regime desonerado
    double EncargosNao; // idem, não desonerado
};

// The position in this table is the Uf index used by the price methods and returned by PosicaoUF.
// BR has to stay at position 0, because PrecoInsumo takes 0 as the national average and averages
// the rows from 1 on. The position is also a key of the random terms, so reordering rows changes
// the prices of the states that moved.
const TFatoresUF FatoresUF[] = {
    {"BR", 1.00, 1.00, 0.000, 0.000}, // média das demais; não usado no cálculo direto
    {"AC", 1.12, 0.93, 0.852, 1.131}, {"AL", 0.97, 0.88, 0.861, 1.142}, {"AP", 1.10, 0.95, 0.848, 1.128},
    {"AM", 1.08, 0.97, 0.857, 1.137}, {"BA", 0.98, 0.90, 0.866, 1.146}, {"CE", 0.96, 0.89, 0.863, 1.144},
    {"DF", 1.03, 1.12, 0.874, 1.155}, {"ES", 0.99, 1.01, 0.869, 1.150}, {"GO", 1.00, 1.02, 0.858, 1.139},
    {"MA", 1.01, 0.87, 0.851, 1.132}, {"MT", 1.04, 1.04, 0.855, 1.136}, {"MS", 1.02, 1.03, 0.859, 1.140},
    {"MG", 0.98, 1.00, 0.870, 1.151}, {"PA", 1.06, 0.94, 0.853, 1.133}, {"PB", 0.96, 0.87, 0.864, 1.145},
    {"PR", 0.99, 1.06, 0.872, 1.153}, {"PE", 0.97, 0.91, 0.867, 1.148}, {"PI", 0.99, 0.86, 0.850, 1.130},
    {"RJ", 1.03, 1.09, 0.878, 1.159}, {"RN", 0.97, 0.88, 0.862, 1.143}, {"RS", 1.00, 1.07, 0.876, 1.157},
    {"RO", 1.07, 0.98, 0.854, 1.134}, {"RR", 1.13, 0.96, 0.849, 1.129}, {"SC", 1.01, 1.10, 0.875, 1.156},
    {"SP", 1.00, 1.11, 0.881, 1.162}, {"SE", 0.98, 0.89, 0.860, 1.141}, {"TO", 1.05, 0.95, 0.856, 1.136},
};
// Derived from the table, now 28 rows: BR plus 27 states. PrecoInsumo takes both its loop limit
// and its divisor from here, so an added row enters the average without further edits.
constexpr std::size_t QuantidadeUFs = sizeof(FatoresUF) / sizeof(FatoresUF[0]);

// ---- Famílias de insumos ----

struct TVariante {
    // Empty when the family has a single product; GerarInsumos then uses the model as the whole
    // name and leaves the characteristics out of the description.
    const char* Texto;
    double Preco; // preço-base (material, equipamento) ou salário-hora sem encargos (mão de obra)
};

// One family yields one input per variant; everything but the variant's text and base price is
// shared. The text pointers refer to string literals, so they stay valid after the list returned
// by Familias is gone.
struct TFamilia {
    // First half of the "Id|variant" key that Insumo looks up. The pair has to be unique: a
    // repeated one would make the key point to the later input.
    const char* Id;
    // Decides more than the label: it selects the regional factor, how the three price regimes are
    // derived, whether a photo is possible and how the description ends.
    TTipoInsumo Tipo;
    const char* Familia;
    const char* Unidade;
    const char* Modelo;    // "{}" recebe o texto da variante
    const char* Descricao; // primeira frase da descrição detalhada
    // The order counts, because GerarInsumos hands out codes in this sequence.
    std::vector<TVariante> Variantes;
};

using TT = TTipoInsumo;

// Builds a new list on each call; GerarInsumos walks it once. Families and variants receive codes
// in the order written here, so inserting one in the middle moves every later input to another
// code, while appending at the end leaves the existing codes alone. Seeds come from the names, so
// moving an entry does not alter its prices. Renaming a variant also changes its lookup key.
std::vector<TFamilia> Familias() {
    const TT M = TT::Material, O = TT::MaoDeObra, E = TT::Equipamento, S = TT::Servicos;
    return {
        {"cimento",
         M,
         "CIMENTOS",
         "KG",
         "CIMENTO PORTLAND {}",
         "Cimento Portland para argamassas e concretos, fornecido em sacos de 50 kg.",
         {{"COMPOSTO CP II-32", 0.78},
          {"COMPOSTO CP II-40", 0.84},
          {"DE ALTO-FORNO CP III-40", 0.80},
          {"POZOLÂNICO CP IV-32", 0.79},
          {"DE ALTA RESISTÊNCIA INICIAL CP V-ARI", 0.95},
          {"BRANCO ESTRUTURAL", 3.10}}},
        {"areia",
         M,
         "AGREGADOS",
         "M3",
         "AREIA {} - POSTO JAZIDA/FORNECEDOR (RETIRADA NA JAZIDA, SEM TRANSPORTE)",
         "Areia natural para argamassas e concretos, retirada no fornecedor.",
         {{"FINA", 95}, {"MÉDIA", 98}, {"GROSSA", 102}}},
        {"areialavada",
         M,
         "AGREGADOS",
         "M3",
         "AREIA {} LAVADA, ENTREGUE NA OBRA",
         "Areia lavada, isenta de argila e matéria orgânica, entregue no canteiro.",
         {{"FINA", 140}, {"MÉDIA", 145}, {"GROSSA", 150}}},
        {"po",
         M,
         "AGREGADOS",
         "M3",
         "PÓ DE PEDRA (PEDRISCO FINO), POSTO PEDREIRA/FORNECEDOR, SEM FRETE",
         "Material fino resultante da britagem de rocha.",
         {{"", 85}}},
        {"brita",
         M,
         "AGREGADOS",
         "M3",
         "PEDRA BRITADA N. {}, POSTO PEDREIRA/FORNECEDOR, SEM FRETE",
         "Agregado graúdo de rocha britada, graduação conforme a numeração.",
         {{"0 (4,8 A 9,5 MM)", 110},
          {"1 (9,5 A 19 MM)", 105},
          {"2 (19 A 38 MM)", 100},
          {"3 (38 A 50 MM)", 98},
          {"4 (50 A 76 MM)", 96}}},
        {"cal",
         M,
         "CAL",
         "KG",
         "CAL HIDRATADA {} PARA ARGAMASSAS",
         "Cal hidratada em sacos de 20 kg para argamassas de assentamento e revestimento.",
         {{"CH-I", 0.95}, {"CH-III", 0.72}}},
        {"blococer",
         M,
         "BLOCOS CERÂMICOS",
         "UN",
         "BLOCO CERÂMICO VAZADO PARA ALVENARIA DE VEDAÇÃO, FUROS NA HORIZONTAL, {} CM",
         "Bloco cerâmico de vedação, furos na horizontal, conforme as dimensões indicadas.",
         {{"9 X 19 X 19", 0.85},
          {"11,5 X 19 X 19", 1.05},
          {"14 X 19 X 19", 1.25},
          {"19 X 19 X 19", 1.70},
          {"9 X 14 X 19", 0.70},
          {"11,5 X 14 X 24", 1.15},
          {"14 X 19 X 29", 1.85},
          {"19 X 19 X 29", 2.45}}},
        {"blococon",
         M,
         "BLOCOS DE CONCRETO",
         "UN",
         "BLOCO VAZADO DE CONCRETO PARA ALVENARIA DE VEDAÇÃO, CLASSE C, {} CM",
         "Bloco vazado de concreto simples para vedação, sem função estrutural.",
         {{"9 X 19 X 39", 2.10},
          {"14 X 19 X 39", 2.70},
          {"19 X 19 X 39", 3.40},
          {"9 X 19 X 19 (MEIO BLOCO)", 1.20},
          {"14 X 19 X 19 (MEIO BLOCO)", 1.55}}},
        {"blocoest",
         M,
         "BLOCOS DE CONCRETO",
         "UN",
         "BLOCO VAZADO DE CONCRETO ESTRUTURAL, FBK {} MPA, 14 X 19 X 39 CM",
         "Bloco de concreto para alvenaria estrutural com resistência característica indicada.",
         {{"4,5", 3.30}, {"6", 3.60}, {"8", 4.10}, {"10", 4.70}, {"12", 5.20}}},
        {"tijolo",
         M,
         "TIJOLOS",
         "UN",
         "TIJOLO CERÂMICO MACIÇO {}",
         "Tijolo cerâmico maciço queimado.",
         {{"COMUM 5 X 10 X 20 CM", 0.65},
          {"APARENTE 5,5 X 11 X 23 CM", 1.40},
          {"REFRATÁRIO 6,3 X 11,4 X 22,9 CM", 6.80}}},
        {"ca50",
         M,
         "AÇO PARA CONCRETO",
         "KG",
         "VERGALHÃO DE AÇO CA-50, DIÂMETRO DE {} MM, BARRA RETA",
         "Barra de aço nervurada para armadura de concreto, fornecida em barras de 12 m.",
         {{"6,3", 8.90},
          {"8,0", 8.60},
          {"10,0", 8.30},
          {"12,5", 8.10},
          {"16,0", 8.00},
          {"20,0", 7.95},
          {"25,0", 7.90},
          {"32,0", 7.95}}},
        {"ca60",
         M,
         "AÇO PARA CONCRETO",
         "KG",
         "FIO DE AÇO CA-60, DIÂMETRO DE {} MM",
         "Fio de aço entalhado para estribos e telas, fornecido em rolos.",
         {{"4,2", 9.40}, {"5,0", 9.20}, {"6,0", 9.10}, {"7,0", 9.00}, {"8,0", 8.95}}},
        {"arame",
         M,
         "ARAMES",
         "KG",
         "ARAME {}",
         "Arame de aço para amarração e cercas.",
         {{"RECOZIDO 18 BWG, 1,25 MM", 18.50},
          {"RECOZIDO 16 BWG, 1,65 MM", 17.20},
          {"GALVANIZADO 12 BWG, 2,76 MM", 21.00},
          {"FARPADO 16 BWG, CLASSE 250", 15.80}}},
        {"prego",
         M,
         "PREGOS",
         "KG",
         "PREGO DE AÇO POLIDO COM CABEÇA {}",
         "Prego de aço polido para carpintaria de obra.",
         {{"12 X 12 (1 X 18)", 24.00},
          {"15 X 15 (1 1/4 X 17)", 21.50},
          {"17 X 21 (2 X 13)", 19.00},
          {"18 X 27 (2 1/2 X 10)", 18.20},
          {"18 X 30 (2 3/4 X 10)", 17.90},
          {"19 X 36 (3 1/4 X 9)", 17.50}}},
        {"madeira",
         M,
         "MADEIRAS",
         "M",
         "{} DE MADEIRA NÃO APARELHADA, PINUS OU EQUIVALENTE DA REGIÃO",
         "Peça de madeira bruta para fôrmas, escoramentos e usos provisórios.",
         {{"SARRAFO 2,5 X 5 CM", 2.40},
          {"SARRAFO 2,5 X 10 CM", 4.20},
          {"PONTALETE 7,5 X 7,5 CM", 7.90},
          {"CAIBRO 5 X 6 CM", 5.30},
          {"CAIBRO 7,5 X 7,5 CM", 8.40},
          {"TÁBUA 2,5 X 15 CM", 6.20},
          {"TÁBUA 2,5 X 30 CM", 12.80},
          {"VIGA 6 X 12 CM", 15.50},
          {"VIGA 6 X 16 CM", 20.10}}},
        {"compensado",
         M,
         "CHAPAS DE MADEIRA",
         "M2",
         "CHAPA DE MADEIRA COMPENSADA {}, 2,2 X 1,1 M",
         "Chapa de madeira compensada para fôrmas e usos gerais.",
         {{"RESINADA PARA FÔRMA DE CONCRETO, E = 12 MM", 32.00},
          {"RESINADA PARA FÔRMA DE CONCRETO, E = 17 MM", 41.00},
          {"PLASTIFICADA PARA FÔRMA DE CONCRETO, E = 18 MM", 58.00},
          {"NAVAL, E = 15 MM", 72.00},
          {"RESINADA PARA FÔRMA DE CONCRETO, E = 6 MM", 21.00}}},
        {"desmoldante",
         M,
         "PRODUTOS QUÍMICOS",
         "L",
         "DESMOLDANTE PROTETOR PARA FÔRMAS DE MADEIRA, DE BASE OLEOSA EMULSIONADA EM ÁGUA",
         "Produto aplicado nas fôrmas para facilitar a desforma.",
         {{"", 9.80}}},
        {"usinado",
         M,
         "CONCRETOS",
         "M3",
         "CONCRETO USINADO BOMBEÁVEL, CLASSE DE RESISTÊNCIA C{}, COM BRITA 0 E 1, SLUMP = 100 +/- 20 MM",
         "Concreto dosado em central, entregue por caminhão-betoneira, sem o serviço de bombeamento.",
         {{"20", 480}, {"25", 505}, {"30", 535}, {"35", 565}, {"40", 600}, {"45", 640}, {"50", 690}}},
        {"aditivo",
         M,
         "PRODUTOS QUÍMICOS",
         "L",
         "ADITIVO {} PARA CONCRETO E ARGAMASSA",
         "Aditivo químico líquido dosado sobre a massa de cimento.",
         {{"PLASTIFICANTE MULTIFUNCIONAL", 9.20},
          {"IMPERMEABILIZANTE DE PEGA NORMAL", 7.40},
          {"ACELERADOR DE PEGA", 11.30},
          {"INCORPORADOR DE AR", 10.10}}},
        {"tubo",
         M,
         "TUBOS E CONEXÕES DE PVC",
         "M",
         "TUBO PVC, SOLDÁVEL, DN {} MM, ÁGUA FRIA",
         "Tubo de PVC rígido soldável para instalações prediais de água fria, barra de 6 m.",
         {{"20", 3.90},
          {"25", 4.80},
          {"32", 10.60},
          {"40", 14.20},
          {"50", 16.90},
          {"60", 27.40},
          {"75", 38.80},
          {"85", 53.10},
          {"110", 81.00}}},
        {"esgoto",
         M,
         "TUBOS E CONEXÕES DE PVC",
         "M",
         "TUBO PVC, SÉRIE NORMAL, ESGOTO PREDIAL, DN {} MM",
         "Tubo de PVC para esgoto e ventilação predial, ponta e bolsa.",
         {{"40", 7.10}, {"50", 10.80}, {"75", 15.40}, {"100", 19.70}, {"150", 41.20}}},
        {"joelho",
         M,
         "TUBOS E CONEXÕES DE PVC",
         "UN",
         "JOELHO PVC, SOLDÁVEL, 90 GRAUS, {}, ÁGUA FRIA",
         "Conexão de PVC soldável para mudança de direção.",
         {{"DN 20 MM", 0.55},
          {"DN 25 MM", 0.75},
          {"DN 32 MM", 1.90},
          {"DN 40 MM", 4.20},
          {"DN 50 MM", 4.90},
          {"DN 60 MM", 17.60}}},
        {"te",
         M,
         "TUBOS E CONEXÕES DE PVC",
         "UN",
         "TÊ PVC, SOLDÁVEL, 90 GRAUS, {}, ÁGUA FRIA",
         "Conexão de PVC soldável para derivação.",
         {{"DN 20 MM", 0.75},
          {"DN 25 MM", 1.05},
          {"DN 32 MM", 2.90},
          {"DN 40 MM", 5.40},
          {"DN 50 MM", 7.10},
          {"DN 60 MM", 21.30}}},
        {"joelhoesg",
         M,
         "TUBOS E CONEXÕES DE PVC",
         "UN",
         "JOELHO PVC, SÉRIE NORMAL, ESGOTO PREDIAL, {}",
         "Conexão de PVC para esgoto predial com anel de borracha.",
         {{"90 GRAUS, DN 40 MM", 1.90},
          {"90 GRAUS, DN 50 MM", 2.70},
          {"90 GRAUS, DN 75 MM", 6.40},
          {"90 GRAUS, DN 100 MM", 8.70},
          {"45 GRAUS, DN 40 MM", 2.10},
          {"45 GRAUS, DN 50 MM", 2.90},
          {"45 GRAUS, DN 100 MM", 9.80}}},
        {"registro",
         M,
         "REGISTROS E VÁLVULAS",
         "UN",
         "REGISTRO DE GAVETA BRUTO, LATÃO, ROSCÁVEL, {}",
         "Registro de gaveta em latão, sem acabamento, para embutir.",
         {{"1/2\"", 32}, {"3/4\"", 38}, {"1\"", 52}, {"1 1/4\"", 78}, {"1 1/2\"", 95}, {"2\"", 142}}},
        {"adesivo",
         M,
         "PRODUTOS QUÍMICOS",
         "UN",
         "ADESIVO PLÁSTICO PARA PVC, FRASCO COM {}",
         "Adesivo para soldagem a frio de tubos e conexões de PVC.",
         {{"175 G", 14.90}, {"850 G", 52.00}}},
        {"lixaagua",
         M,
         "ABRASIVOS",
         "UN",
         "LIXA D'ÁGUA EM FOLHA, GRÃO {}",
         "Folha abrasiva para lixamento a úmido.",
         {{"100", 1.60}, {"120", 1.60}, {"180", 1.55}, {"220", 1.50}}},
        {"lixa",
         M,
         "ABRASIVOS",
         "UN",
         "LIXA EM FOLHA PARA PAREDE OU MADEIRA, NÚMERO {}",
         "Folha abrasiva para preparo de superfícies.",
         {{"80", 0.90}, {"120", 0.85}, {"150", 0.85}}},
        {"fita",
         M,
         "ACESSÓRIOS HIDRÁULICOS",
         "UN",
         "FITA VEDA ROSCA EM ROLOS DE 18 MM X {} M",
         "Fita de politetrafluoretileno para vedação de roscas.",
         {{"10", 3.10}, {"25", 5.90}, {"50", 10.40}}},
        {"cabo",
         M,
         "CABOS E FIOS ELÉTRICOS",
         "M",
         "CABO DE COBRE FLEXÍVEL ISOLADO, {} MM², ANTICHAMA 450/750 V, PARA INSTALAÇÕES DE BAIXA TENSÃO",
         "Condutor de cobre flexível com isolação em PVC antichama.",
         {{"1,5", 1.30},
          {"2,5", 2.05},
          {"4", 3.25},
          {"6", 4.80},
          {"10", 8.10},
          {"16", 12.70},
          {"25", 19.90},
          {"35", 27.80}}},
        {"cabo1kv",
         M,
         "CABOS E FIOS ELÉTRICOS",
         "M",
         "CABO DE COBRE FLEXÍVEL ISOLADO, {} MM², ANTICHAMA 0,6/1,0 KV",
         "Cabo de cobre com dupla isolação para alimentadores.",
         {{"2,5", 3.10}, {"4", 4.60}, {"6", 6.60}, {"10", 10.70}, {"16", 16.40}, {"25", 25.60}}},
        {"eletroflex",
         M,
         "ELETRODUTOS",
         "M",
         "ELETRODUTO FLEXÍVEL CORRUGADO, PVC, DN {}",
         "Eletroduto flexível para embutir em paredes e lajes.",
         {{"20 MM (1/2\")", 1.60}, {"25 MM (3/4\")", 2.10}, {"32 MM (1\")", 3.40}}},
        {"eletrorig",
         M,
         "ELETRODUTOS",
         "M",
         "ELETRODUTO RÍGIDO ROSCÁVEL, PVC, DN {}, SEM LUVA",
         "Eletroduto rígido de PVC em barras de 3 m.",
         {{"20 MM (1/2\")", 4.10},
          {"25 MM (3/4\")", 5.20},
          {"32 MM (1\")", 7.30},
          {"40 MM (1 1/4\")", 10.90},
          {"50 MM (1 1/2\")", 13.20}}},
        {"disjuntor",
         M,
         "DISPOSITIVOS DE PROTEÇÃO",
         "UN",
         "DISJUNTOR TERMOMAGNÉTICO {}, PADRÃO DIN, CURVA C",
         "Disjuntor termomagnético para quadros de distribuição.",
         {{"MONOPOLAR 10 A", 9.80},
          {"MONOPOLAR 16 A", 9.85},
          {"MONOPOLAR 20 A", 10.10},
          {"MONOPOLAR 25 A", 10.40},
          {"MONOPOLAR 32 A", 11.20},
          {"MONOPOLAR 40 A", 14.70},
          {"BIPOLAR 20 A", 42.00},
          {"BIPOLAR 32 A", 45.00},
          {"BIPOLAR 50 A", 58.00},
          {"TRIPOLAR 32 A", 68.00},
          {"TRIPOLAR 63 A", 96.00}}},
        {"tomada",
         M,
         "TOMADAS E INTERRUPTORES",
         "UN",
         "{}, DE EMBUTIR, COM SUPORTE E PLACA 4 X 2\"",
         "Dispositivo de embutir com suporte e placa.",
         {{"TOMADA 2P+T 10 A 250 V", 13.20},
          {"TOMADA 2P+T 20 A 250 V", 16.40},
          {"INTERRUPTOR SIMPLES 10 A 250 V", 11.60},
          {"INTERRUPTOR PARALELO 10 A 250 V", 15.20},
          {"INTERRUPTOR SIMPLES E TOMADA 2P+T 10 A", 21.50},
          {"DUAS TOMADAS 2P+T 10 A", 24.30}}},
        {"caixaluz",
         M,
         "CAIXAS ELÉTRICAS",
         "UN",
         "CAIXA DE LUZ {}, EM PVC, PARA ELETRODUTO FLEXÍVEL",
         "Caixa de passagem e derivação para embutir.",
         {{"4 X 2\" RETANGULAR", 1.70}, {"4 X 4\" QUADRADA", 3.20}, {"OCTOGONAL 3 X 3\"", 4.10}}},
        {"luminaria",
         M,
         "LUMINÁRIAS",
         "UN",
         "LUMINÁRIA {}",
         "Luminária completa com lâmpada LED.",
         {{"PLAFON REDONDO COM LÂMPADA LED 18 W", 38},
          {"DE SOBREPOR PARA 2 LÂMPADAS LED TUBULARES 18 W", 96},
          {"DE EMBUTIR QUADRADA LED 24 W", 72},
          {"ARANDELA PARA ÁREA EXTERNA, LED 10 W", 54}}},
        {"tinta",
         M,
         "TINTAS",
         "L",
         "TINTA {}",
         "Tinta para acabamento de superfícies, em galões e latas.",
         {{"ACRÍLICA PREMIUM, COR BRANCO FOSCO", 24.10},
          {"ACRÍLICA PREMIUM, COR BRANCO SEMIBRILHO", 26.30},
          {"ACRÍLICA STANDARD, COR BRANCO FOSCO", 17.60},
          {"ACRÍLICA ECONÔMICA, COR BRANCO", 11.20},
          {"LÁTEX PVA, COR BRANCO", 10.40},
          {"ESMALTE SINTÉTICO BRILHANTE, COR BRANCO", 29.80},
          {"ESMALTE SINTÉTICO ACETINADO, CORES CLARAS", 31.50},
          {"ACRÍLICA PARA PISO, CORES DIVERSAS", 22.70},
          {"EPÓXI BICOMPONENTE PARA PISO", 78.00}}},
        {"massa",
         M,
         "MASSAS E SELADORES",
         "KG",
         "MASSA {} PARA ACABAMENTO DE PAREDES, EMBALAGEM DE 25 KG",
         "Massa niveladora para correção de imperfeições antes da pintura.",
         {{"CORRIDA PVA", 3.10}, {"ACRÍLICA", 4.60}}},
        {"selador",
         M,
         "MASSAS E SELADORES",
         "L",
         "{}",
         "Produto de preparo de superfícies antes da pintura.",
         {{"FUNDO SELADOR ACRÍLICO PIGMENTADO", 12.90},
          {"FUNDO PREPARADOR DE PAREDES À BASE DE ÁGUA", 14.80},
          {"SELADOR PARA MADEIRA", 19.20}}},
        {"aguarras",
         M,
         "SOLVENTES",
         "L",
         "AGUARRÁS MINERAL",
         "Solvente para diluição de tintas a óleo e esmaltes.",
         {{"", 16.40}}},
        {"piso",
         M,
         "REVESTIMENTOS CERÂMICOS",
         "M2",
         "REVESTIMENTO CERÂMICO PARA PISO, PEI MAIOR OU IGUAL A 4, FORMATO {} CM",
         "Placa cerâmica esmaltada para pisos de tráfego médio.",
         {{"30 X 30", 27.50},
          {"35 X 35", 28.90},
          {"45 X 45", 31.40},
          {"50 X 50", 33.80},
          {"60 X 60", 39.60}}},
        {"azulejo",
         M,
         "REVESTIMENTOS CERÂMICOS",
         "M2",
         "REVESTIMENTO CERÂMICO PARA PAREDE, ESMALTADO, FORMATO {} CM",
         "Placa cerâmica esmaltada para paredes internas.",
         {{"20 X 20", 22.10}, {"25 X 35", 25.40}, {"30 X 60", 34.70}, {"33 X 45", 29.90}}},
        {"porcelanato",
         M,
         "REVESTIMENTOS CERÂMICOS",
         "M2",
         "PORCELANATO {} CM",
         "Placa de porcelanato para pisos e paredes.",
         {{"POLIDO, FORMATO 60 X 60", 68},
          {"ACETINADO, FORMATO 60 X 60", 62},
          {"POLIDO, FORMATO 80 X 80", 89},
          {"ESMALTADO, FORMATO 60 X 120", 115},
          {"TÉCNICO NATURAL, FORMATO 90 X 90", 132}}},
        {"colante",
         M,
         "ARGAMASSAS INDUSTRIALIZADAS",
         "KG",
         "ARGAMASSA COLANTE {}",
         "Argamassa industrializada para assentamento de placas cerâmicas.",
         {{"AC I PARA CERÂMICAS", 0.58},
          {"AC II", 0.92},
          {"AC III", 1.46},
          {"AC III-E PARA PORCELANATO", 1.82}}},
        {"rejunte",
         M,
         "ARGAMASSAS INDUSTRIALIZADAS",
         "KG",
         "REJUNTE {}",
         "Material para preenchimento de juntas.",
         {{"CIMENTÍCIO, QUALQUER COR", 3.40},
          {"FLEXÍVEL, QUALQUER COR", 5.10},
          {"EPÓXI, QUALQUER COR", 48.00}}},
        {"argind",
         M,
         "ARGAMASSAS INDUSTRIALIZADAS",
         "KG",
         "ARGAMASSA INDUSTRIALIZADA {}",
         "Argamassa ensacada pronta, basta adicionar água.",
         {{"MULTIUSO PARA REVESTIMENTO E ASSENTAMENTO", 0.62},
          {"PARA REBOCO EXTERNO", 0.71},
          {"PARA CONTRAPISO", 0.55}}},
        {"telha",
         M,
         "TELHAS",
         "UN",
         "TELHA {}",
         "Telha para coberturas inclinadas.",
         {{"CERÂMICA TIPO ROMANA, 41 X 24 CM", 2.45},
          {"CERÂMICA TIPO AMERICANA, 42 X 26 CM", 2.80},
          {"CERÂMICA COLONIAL, 46 X 16 CM", 1.90},
          {"DE CONCRETO, DUPLA CAPA, 42 X 33 CM", 3.10}}},
        {"fibrocimento",
         M,
         "TELHAS",
         "M2",
         "TELHA DE FIBROCIMENTO ONDULADA, E = {} MM",
         "Telha ondulada de fibrocimento sem amianto.",
         {{"5", 24}, {"6", 29}, {"8", 38}}},
        {"manta",
         M,
         "IMPERMEABILIZANTES",
         "M2",
         "MANTA ASFÁLTICA ELASTOMÉRICA EM POLIÉSTER, {}, TIPO III, CLASSE B",
         "Manta asfáltica aplicada a maçarico sobre primer.",
         {{"E = 3 MM", 36.50}, {"E = 4 MM", 44.80}, {"ALUMINIZADA, E = 3 MM", 49.20}}},
        {"primer",
         M,
         "IMPERMEABILIZANTES",
         "L",
         "PRIMER PARA MANTA ASFÁLTICA À BASE DE ASFALTO MODIFICADO",
         "Imprimação asfáltica para preparo da base.",
         {{"", 19.40}}},
        {"impermeabilizante",
         M,
         "IMPERMEABILIZANTES",
         "KG",
         "IMPERMEABILIZANTE {}",
         "Revestimento impermeabilizante aplicado com trincha ou rolo.",
         {{"CIMENTÍCIO BICOMPONENTE SEMIFLEXÍVEL", 6.20},
          {"CIMENTÍCIO BICOMPONENTE FLEXÍVEL", 8.70},
          {"ACRÍLICO PARA LAJES, BRANCO", 14.30}}},
        {"vidro",
         M,
         "VIDROS",
         "M2",
         "VIDRO {}",
         "Vidro plano cortado sob medida.",
         {{"LISO COMUM INCOLOR, E = 4 MM", 110},
          {"LISO COMUM INCOLOR, E = 6 MM", 152},
          {"TEMPERADO INCOLOR, E = 8 MM", 245},
          {"TEMPERADO INCOLOR, E = 10 MM", 295},
          {"LAMINADO INCOLOR 3 + 3 MM", 210},
          {"FANTASIA CANELADO, E = 4 MM", 128}}},
        {"porta",
         M,
         "ESQUADRIAS DE MADEIRA",
         "UN",
         "PORTA DE MADEIRA {}",
         "Folha de porta de madeira para pintura.",
         {{"SEMIOCA, LISA, 60 X 210 CM", 165},
          {"SEMIOCA, LISA, 70 X 210 CM", 170},
          {"SEMIOCA, LISA, 80 X 210 CM", 180},
          {"MACIÇA, LISA, 80 X 210 CM", 410},
          {"MACIÇA, LISA, 90 X 210 CM", 450}}},
        {"fechadura",
         M,
         "FERRAGENS",
         "UN",
         "FECHADURA {}",
         "Fechadura de embutir com maçanetas e espelhos.",
         {{"DE EMBUTIR PARA PORTA INTERNA, TRÁFEGO MODERADO", 68},
          {"DE EMBUTIR PARA PORTA EXTERNA, TRÁFEGO INTENSO", 112},
          {"DE EMBUTIR PARA BANHEIRO, TRANQUETA", 74}}},
        {"dobradica",
         M,
         "FERRAGENS",
         "UN",
         "DOBRADIÇA EM AÇO {}",
         "Dobradiça de aço com acabamento zincado.",
         {{"3 1/2 X 3\", COM ANÉIS", 11.20}, {"3 X 2 1/2\", SEM ANÉIS", 7.40}}},
        {"gesso",
         M,
         "GESSOS",
         "KG",
         "GESSO {}",
         "Gesso em pó ensacado.",
         {{"EM PÓ PARA REVESTIMENTO", 0.62}, {"COLA PARA PLACAS", 2.10}}},
        {"placaforro",
         M,
         "GESSOS",
         "M2",
         "PLACA DE GESSO PARA FORRO, 60 X 60 CM, E = 12 MM",
         "Placa de gesso fundido para forro.",
         {{"", 12.40}}},
        {"drywall",
         M,
         "SISTEMAS DE DRYWALL",
         "M2",
         "CHAPA DE GESSO ACARTONADO {}, E = 12,5 MM, 1,20 X 2,40 M",
         "Chapa de gesso revestida de cartão para paredes e forros.",
         {{"STANDARD (ST)", 21.90},
          {"RESISTENTE À UMIDADE (RU)", 30.20},
          {"RESISTENTE AO FOGO (RF)", 32.50}}},
        {"perfil",
         M,
         "SISTEMAS DE DRYWALL",
         "M",
         "PERFIL {} DE AÇO GALVANIZADO PARA DRYWALL",
         "Perfil metálico para estrutura de paredes e forros de gesso.",
         {{"GUIA 48 MM", 5.70},
          {"MONTANTE 48 MM", 6.90},
          {"GUIA 70 MM", 6.80},
          {"MONTANTE 70 MM", 8.10},
          {"CANALETA F530 PARA FORRO", 4.90}}},
        {"parafuso",
         M,
         "FIXADORES",
         "UN",
         "PARAFUSO {}",
         "Parafuso para fixação em obra.",
         {{"DRYWALL CABEÇA TROMBETA PONTA AGULHA 3,5 X 25 MM", 0.06},
          {"DRYWALL CABEÇA TROMBETA PONTA AGULHA 3,5 X 35 MM", 0.08},
          {"DE AÇO ZINCADO COM BUCHA 6 MM", 0.42},
          {"DE AÇO ZINCADO COM BUCHA 8 MM", 0.61},
          {"AUTOATARRAXANTE PARA TELHA, 5/16\" X 110 MM", 1.35}}},
        {"telasoldada",
         M,
         "AÇO PARA CONCRETO",
         "M2",
         "TELA DE AÇO SOLDADA NERVURADA, CA-60, {}",
         "Tela soldada em painéis para lajes e pisos.",
         {{"Q-92, MALHA 15 X 15 CM, FIO 4,2 MM", 16.80},
          {"Q-138, MALHA 10 X 10 CM, FIO 4,2 MM", 23.10},
          {"Q-196, MALHA 10 X 10 CM, FIO 5,0 MM", 31.90},
          {"Q-283, MALHA 10 X 10 CM, FIO 6,0 MM", 44.50}}},
        {"telaalv",
         M,
         "AÇO PARA CONCRETO",
         "M",
         "TELA DE AÇO GALVANIZADO PARA ALVENARIA, MALHA 15 X 15 MM, {}",
         "Tela para amarração de alvenarias a pilares.",
         {{"LARGURA 7,5 CM", 1.60}, {"LARGURA 10,5 CM", 2.10}, {"LARGURA 12 CM", 2.35}}},
        {"espacador",
         M,
         "ACESSÓRIOS PARA ARMADURA",
         "UN",
         "ESPAÇADOR {} PARA ARMADURA",
         "Espaçador plástico que garante o cobrimento da armadura.",
         {{"CIRCULAR PLÁSTICO, COBRIMENTO 20 MM", 0.14},
          {"CIRCULAR PLÁSTICO, COBRIMENTO 30 MM", 0.19},
          {"TIPO CADEIRINHA, COBRIMENTO 25 MM", 0.22}}},
        {"bacia",
         M,
         "LOUÇAS SANITÁRIAS",
         "UN",
         "BACIA SANITÁRIA {}",
         "Bacia sanitária de louça com acessórios de fixação.",
         {{"CONVENCIONAL DE LOUÇA BRANCA", 135}, {"COM CAIXA ACOPLADA DE LOUÇA BRANCA", 390}}},
        {"lavatorio",
         M,
         "LOUÇAS SANITÁRIAS",
         "UN",
         "LAVATÓRIO DE LOUÇA BRANCA {}",
         "Lavatório de louça esmaltada.",
         {{"SUSPENSO, 29,5 X 39 CM", 85}, {"COM COLUNA, 45 X 55 CM", 160}}},
        {"torneira",
         M,
         "METAIS SANITÁRIOS",
         "UN",
         "TORNEIRA {}",
         "Torneira para uso predial.",
         {{"METÁLICA CROMADA DE MESA PARA LAVATÓRIO, 1/2\"", 64},
          {"METÁLICA CROMADA DE PAREDE PARA COZINHA, 1/2\"", 78},
          {"PLÁSTICA PARA TANQUE, 1/2\"", 14.50},
          {"DE BOIA PARA CAIXA D'ÁGUA, 3/4\"", 27.30}}},
        {"caixaagua",
         M,
         "RESERVATÓRIOS",
         "UN",
         "CAIXA D'ÁGUA EM POLIETILENO, {}",
         "Reservatório de água potável com tampa.",
         {{"500 L, COM TAMPA", 310}, {"1000 L, COM TAMPA", 480}, {"2000 L, COM TAMPA", 1050}}},
        {"cap",
         M,
         "MATERIAIS ASFÁLTICOS",
         "KG",
         "CIMENTO ASFÁLTICO DE PETRÓLEO CAP {}",
         "Ligante asfáltico para misturas a quente.",
         {{"30/45", 4.10}, {"50/70", 3.95}}},
        {"emulsao",
         M,
         "MATERIAIS ASFÁLTICOS",
         "KG",
         "EMULSÃO ASFÁLTICA {}",
         "Emulsão para pintura de ligação e imprimação.",
         {{"CATIÔNICA RR-1C", 3.20}, {"PARA IMPRIMAÇÃO CM-30", 5.40}}},
        {"meiofio",
         M,
         "PRÉ-MOLDADOS DE CONCRETO",
         "M",
         "MEIO-FIO DE CONCRETO PRÉ-MOLDADO, {}",
         "Peça pré-moldada para delimitação de vias.",
         {{"100 X 15 X 13 X 30 CM", 28}, {"100 X 12 X 15 X 30 CM", 25}}},
        {"bloquete",
         M,
         "PRÉ-MOLDADOS DE CONCRETO",
         "M2",
         "BLOQUETE DE CONCRETO PARA PAVIMENTAÇÃO, {}",
         "Peça de concreto para pavimento intertravado.",
         {{"TIPO PAVER 10 X 20 CM, E = 6 CM, 35 MPA", 44},
          {"TIPO PAVER 10 X 20 CM, E = 8 CM, 35 MPA", 52},
          {"TIPO SEXTAVADO, E = 8 CM", 49}}},
        {"tuboconcreto",
         M,
         "PRÉ-MOLDADOS DE CONCRETO",
         "M",
         "TUBO DE CONCRETO {}",
         "Tubo de concreto para drenagem.",
         {{"SIMPLES PARA ÁGUAS PLUVIAIS, DN 300 MM", 68},
          {"ARMADO CLASSE PA-1, DN 400 MM", 140},
          {"ARMADO CLASSE PA-1, DN 600 MM", 255},
          {"ARMADO CLASSE PA-1, DN 800 MM", 410}}},
        {"combustivel",
         M,
         "COMBUSTÍVEIS",
         "L",
         "{}",
         "Combustível fornecido em posto.",
         {{"ÓLEO DIESEL COMBUSTÍVEL COMUM", 5.90}, {"GASOLINA COMUM", 6.10}}},
        {"agua",
         S,
         "INSUMOS DE CONCESSIONÁRIAS",
         "M3",
         "ÁGUA POTÁVEL, FORNECIDA POR CONCESSIONÁRIA",
         "Tarifa de água para uso em canteiro.",
         {{"", 8.90}}},
        {"energia",
         S,
         "INSUMOS DE CONCESSIONÁRIAS",
         "KWH",
         "ENERGIA ELÉTRICA, TARIFA COMERCIAL, BAIXA TENSÃO",
         "Tarifa de energia para uso em canteiro.",
         {{"", 0.95}}},
        {"enchorista",
         S,
         "ENCARGOS COMPLEMENTARES",
         "H",
         "{} PARA PROFISSIONAL HORISTA (ENCARGOS COMPLEMENTARES)",
         "Custo complementar à hora do profissional horista.",
         {{"ALIMENTAÇÃO", 2.90},
          {"TRANSPORTE", 1.20},
          {"EQUIPAMENTOS DE PROTEÇÃO INDIVIDUAL", 0.80},
          {"FERRAMENTAS", 0.45},
          {"EXAMES MÉDICOS OCUPACIONAIS", 0.30},
          {"SEGURO DE VIDA", 0.05},
          {"CURSO DE CAPACITAÇÃO", 0.12}}},
        {"encmensalista",
         S,
         "ENCARGOS COMPLEMENTARES",
         "MES",
         "{} PARA PROFISSIONAL MENSALISTA (ENCARGOS COMPLEMENTARES)",
         "Custo complementar ao mês do profissional mensalista.",
         {{"ALIMENTAÇÃO", 620},
          {"TRANSPORTE", 260},
          {"EQUIPAMENTOS DE PROTEÇÃO INDIVIDUAL", 140},
          {"FERRAMENTAS", 75},
          {"EXAMES MÉDICOS OCUPACIONAIS", 50},
          {"SEGURO DE VIDA", 10},
          {"CURSO DE CAPACITAÇÃO", 25}}},
        {"mo",
         O,
         "MÃO DE OBRA",
         "H",
         "{}",
         "Hora de trabalho do profissional, salário com encargos sociais do regime.",
         {{"PEDREIRO", 14.20},
          {"SERVENTE DE OBRAS", 10.60},
          {"CARPINTEIRO DE FÔRMAS", 14.40},
          {"CARPINTEIRO DE ESQUADRIAS", 14.70},
          {"ARMADOR", 14.30},
          {"AJUDANTE DE ARMADOR", 11.10},
          {"ELETRICISTA", 15.20},
          {"AUXILIAR DE ELETRICISTA", 11.40},
          {"ENCANADOR OU BOMBEIRO HIDRÁULICO", 15.00},
          {"AUXILIAR DE ENCANADOR OU BOMBEIRO HIDRÁULICO", 11.30},
          {"PINTOR", 14.10},
          {"AZULEJISTA OU LADRILHISTA", 14.60},
          {"GESSEIRO", 14.50},
          {"MONTADOR DE ESTRUTURA METÁLICA", 15.60},
          {"SOLDADOR", 16.20},
          {"SERRALHEIRO", 15.30},
          {"VIDRACEIRO", 14.20},
          {"TELHADISTA", 14.00},
          {"IMPERMEABILIZADOR", 14.30},
          {"MARMORISTA OU GRANITEIRO", 15.10},
          {"OPERADOR DE BETONEIRA ESTACIONÁRIA OU MISTURADOR", 12.20},
          {"OPERADOR DE ESCAVADEIRA", 19.80},
          {"OPERADOR DE RETROESCAVADEIRA", 18.10},
          {"OPERADOR DE ROLO COMPACTADOR", 17.40},
          {"OPERADOR DE MÁQUINAS E TRATORES DIVERSOS (TERRAPLENAGEM)", 18.60},
          {"OPERADOR DE GUINDASTE", 22.30},
          {"MOTORISTA DE CAMINHÃO", 15.90},
          {"MOTORISTA DE CAMINHÃO-BETONEIRA", 16.80},
          {"CALCETEIRO", 13.20},
          {"JARDINEIRO", 11.90},
          {"VIGIA NOTURNO", 10.90},
          {"TOPÓGRAFO", 23.50},
          {"AUXILIAR DE TOPÓGRAFO", 12.10},
          {"ENCARREGADO GERAL DE OBRAS", 26.90},
          {"MESTRE DE OBRAS", 31.40},
          {"TÉCNICO EM EDIFICAÇÕES", 24.80},
          {"TÉCNICO DE SEGURANÇA DO TRABALHO", 25.30},
          {"ENGENHEIRO CIVIL JÚNIOR", 58.00},
          {"ENGENHEIRO CIVIL PLENO", 74.00},
          {"ENGENHEIRO CIVIL SÊNIOR", 96.00},
          {"ALMOXARIFE", 13.60},
          {"APONTADOR OU APROPRIADOR", 13.10}}},
        {"momes",
         O,
         "MÃO DE OBRA",
         "MES",
         "{} (MENSALISTA)",
         "Mês de trabalho do profissional mensalista, salário com encargos sociais do regime.",
         {{"ENCARREGADO GERAL DE OBRAS", 4920},
          {"MESTRE DE OBRAS", 5740},
          {"ENGENHEIRO CIVIL JÚNIOR", 10600},
          {"ENGENHEIRO CIVIL PLENO", 13500},
          {"ENGENHEIRO CIVIL SÊNIOR", 17500},
          {"TÉCNICO EM EDIFICAÇÕES", 4530},
          {"TÉCNICO DE SEGURANÇA DO TRABALHO", 4620},
          {"ALMOXARIFE", 2480},
          {"VIGIA NOTURNO", 1990}}},
        {"equip",
         E,
         "EQUIPAMENTOS",
         "H",
         "{}",
         "Custo horário produtivo do equipamento, com manutenção e combustível.",
         {{"BETONEIRA 400 L, MOTOR ELÉTRICO 2 CV", 3.20},
          {"BETONEIRA 600 L, MOTOR ELÉTRICO 3 CV", 4.10},
          {"VIBRADOR DE IMERSÃO, PONTEIRA DE 45 MM, MOTOR ELÉTRICO 2 CV", 1.40},
          {"SERRA CIRCULAR DE BANCADA, MOTOR ELÉTRICO 5 CV, DISCO DE 10\"", 1.90},
          {"MARTELETE ROMPEDOR ELÉTRICO 10 KG", 2.30},
          {"COMPRESSOR DE AR REBOCÁVEL, 250 PCM, MOTOR DIESEL 80 CV", 46.00},
          {"GERADOR DE ENERGIA A DIESEL, 55 KVA", 41.00},
          {"BOMBA SUBMERSÍVEL ELÉTRICA PARA DRENAGEM, 2 CV", 2.80},
          {"ESCAVADEIRA HIDRÁULICA SOBRE ESTEIRAS, CAÇAMBA 0,80 M3, 110 HP", 148},
          {"ESCAVADEIRA HIDRÁULICA SOBRE ESTEIRAS, CAÇAMBA 1,20 M3, 155 HP", 192},
          {"RETROESCAVADEIRA SOBRE RODAS, TRAÇÃO 4 X 4, 88 HP, CAÇAMBA 1 M3", 98},
          {"PÁ CARREGADEIRA SOBRE RODAS, 128 HP, CAÇAMBA 1,7 A 2,8 M3", 132},
          {"ROLO COMPACTADOR VIBRATÓRIO PÉ DE CARNEIRO, 11,6 T, 125 HP", 125},
          {"ROLO COMPACTADOR DE PNEUS, ESTÁTICO, 27 T, 85 HP", 108},
          {"PLACA VIBRATÓRIA REVERSÍVEL, 400 KG, MOTOR DIESEL 10 CV", 9.80},
          {"COMPACTADOR DE SOLOS DE PERCUSSÃO (SAPO), MOTOR A GASOLINA 4 CV", 6.40},
          {"MOTONIVELADORA 125 HP, PESO OPERACIONAL 13 T", 165},
          {"TRATOR DE ESTEIRAS, 170 HP, COM LÂMINA", 205},
          {"CAMINHÃO BASCULANTE 6 M3, 184 CV", 112},
          {"CAMINHÃO BASCULANTE 10 M3, 230 CV", 138},
          {"CAMINHÃO BASCULANTE 14 M3, 360 CV", 176},
          {"CAMINHÃO-PIPA 10.000 L, TRAÇÃO 6 X 4, 230 CV", 129},
          {"CAMINHÃO TOCO COM GUINDAUTO 6 T.M, 190 CV", 144},
          {"CAMINHÃO-BETONEIRA 8 M3, 280 CV", 168},
          {"AUTOBOMBA DE CONCRETO, LANÇA DE 36 M, 45 M3/H", 310},
          {"GUINDASTE HIDRÁULICO AUTOPROPELIDO, 30 T", 265},
          {"VIBROACABADORA DE ASFALTO SOBRE ESTEIRAS, 105 HP", 240},
          {"USINA DE CONCRETO ASFÁLTICO, 90 A 120 T/H", 980},
          {"ELEVADOR DE CREMALHEIRA PARA CARGA E PASSAGEIROS, 1.500 KG", 38},
          {"GUINCHO ELÉTRICO DE COLUNA, 400 KG, MOTOR 2 CV", 4.20},
          {"MÁQUINA DE SOLDA ELÉTRICA A ARCO, 375 A", 3.60},
          {"MISTURADOR DE ARGAMASSA, EIXO HORIZONTAL, 600 KG, MOTOR 7,5 CV", 7.80}}},
        {"locacao",
         E,
         "LOCAÇÃO DE EQUIPAMENTOS",
         "MES",
         "LOCAÇÃO DE {}",
         "Aluguel mensal do equipamento, sem operação.",
         {{"ANDAIME METÁLICO TUBULAR, PEÇA DE 1 X 1,5 M", 9.40},
          {"ESCORA METÁLICA TELESCÓPICA, ALTURA ATÉ 3,1 M", 6.10},
          {"CONTÊINER ESCRITÓRIO 2,30 X 6,00 M", 690},
          {"CONTÊINER SANITÁRIO COM 4 BACIAS", 1250},
          {"BETONEIRA 400 L", 380},
          {"BANHEIRO QUÍMICO INDIVIDUAL", 560},
          {"CAÇAMBA ESTACIONÁRIA DE 5 M3", 220}}},
    };
}

// Fills the first "{}" only; any later one would stay in the name. "ARAME {}" with "RECOZIDO 18
// BWG, 1,25 MM" gives "ARAME RECOZIDO 18 BWG, 1,25 MM".
std::string Substituir(std::string_view Modelo, std::string_view Texto) {
    std::string R(Modelo);
    auto P = R.find("{}");
    // A model without the marker comes back unchanged and the variant text is dropped, so two
    // non-empty variants of such a family would end up with the same name and seed.
    if (P != std::string::npos)
        R.replace(P, 2, Texto);
    return R;
}

// Pads with zeros to five digits: 5 becomes "00005". The fixed width makes text order equal number
// order, which the binary search in InsumoPorCodigo needs; with mixed widths "100000" would sort
// before "99999". Numbering starts at 5 and advances by at most 61, so more than 1,600 inputs fit
// within five digits.
std::string CodigoInsumo(int Numero) {
    std::string S = std::to_string(Numero);
    // The size test comes before the subtraction because both operands are unsigned: for a
    // six-digit number, 5 - 6 would wrap to a huge count of zeros.
    return std::string(S.size() < 5 ? 5 - S.size() : 0, '0') + S;
}

} // namespace

// The labels carry accents as UTF-8 text, so they must go through NormalizarBusca before being
// compared with normalised text.
std::string TextoTipoInsumo(TTipoInsumo Tipo) {
    // There is no default branch, so a compiler that checks enum switches can point out an
    // enumerator added later without a label.
    switch (Tipo) {
    case TTipoInsumo::Material:
        return "MATERIAL";
    case TTipoInsumo::MaoDeObra:
        return "MÃO DE OBRA";
    case TTipoInsumo::Equipamento:
        return "EQUIPAMENTO";
    case TTipoInsumo::Servicos:
        return "SERVIÇOS";
    }
    // Reached only by a value outside the four enumerators; without it the function would run off
    // its end, which is undefined for a non-void function.
    return "MATERIAL";
}

// Reduces UTF-8 text to a form in which case and common Latin accents do not count: "TÊ PVC"
// becomes "te pvc". Names and search text must both pass through here, since the later comparison
// is byte by byte. Characters outside ASCII and the accented range are copied as they are, so the
// "²" in "MM²" survives and has to be typed to be found.
std::string NormalizarBusca(std::string_view Texto) {
    // Letras acentuadas de U+00C0 a U+00FF, na ordem, sem acento e em minúscula ('\0' deixa como está).
    static const char Base[] = "aaaaaaaceeeeiiii"
                               "dnooooo\0ouuuuy\0s"
                               "aaaaaaaceeeeiiii"
                               "dnooooo\0ouuuuy\0y";
    std::string R;
    // Each branch writes at most as many bytes as it consumes, so the result never outgrows this
    // reservation.
    R.reserve(Texto.size());
    for (std::size_t I = 0; I < Texto.size(); ++I) {
        // Where plain char is signed, an accented byte would be negative and pass the ASCII test
        // below; the cast prevents that.
        auto Ch = static_cast<unsigned char>(Texto[I]);
        if (Ch < 0x80) {
            // Folds A to Z by arithmetic rather than through the C library, so the result does not
            // depend on the process locale.
            R += static_cast<char>(Ch >= 'A' && Ch <= 'Z' ? Ch - 'A' + 'a' : Ch);
            continue;
        }
        // In UTF-8, the byte 0xC3 opens the two-byte sequences of U+00C0 to U+00FF. The length
        // test comes before the second byte is read, so text cut off right after 0xC3 does not
        // lead to a read past its end; the lone byte is simply copied.
        if (Ch == 0xC3 && I + 1 < Texto.size()) {
            auto Seg = static_cast<unsigned char>(Texto[I + 1]);
            // Only a continuation byte completes the character. With anything else the 0xC3 is
            // copied alone and the next byte is examined afresh in the next round.
            if (Seg >= 0x80 && Seg <= 0xBF) {
                // Example: "Ç" is C3 87, so Seg - 0x80 is 7, the code is 0xC7 and the table is
                // read at 7, giving 'c'. The range test above keeps the index between 0 and 63,
                // inside the table's 64 entries.
                unsigned Codigo = 0xC0u + (Seg - 0x80u);
                char B = Base[Codigo - 0xC0u];
                // A zero entry means there is no plain letter to offer, as with "×" (C3 97, index
                // 23). Control then falls to the plain copy, and the continuation byte follows in
                // the next round, so the character survives whole.
                if (B != '\0') {
                    R += B;
                    // Skips the continuation byte, on top of the loop's own increment; otherwise
                    // it would be copied after the plain letter and leave invalid UTF-8.
                    ++I;
                    continue;
                }
            }
        }
        R += static_cast<char>(Ch);
    }
    return R;
}

namespace {

// Returns a view into the same characters, without copying, so it is valid only as long as the
// caller's text.
std::string_view SemZerosAEsquerda(std::string_view Texto) {
    // Stopping at one character keeps a zero for codes made only of zeros: "000" becomes "0" and
    // not an empty text, while "00005" becomes "5". Empty input comes back empty.
    while (Texto.size() > 1 && Texto.front() == '0')
        Texto.remove_prefix(1);
    return Texto;
}

// Guards the comparison by code in TPesquisa::Casa, so that zeros are stripped only from text that
// is entirely a number.
bool SoDigitos(std::string_view Texto) {
    // Without this test an empty text would count as a number, since the loop would find nothing
    // to reject.
    if (Texto.empty())
        return false;
    for (char Ch : Texto)
        if (Ch < '0' || Ch > '9')
            return false;
    return true;
}

} // namespace

// Prepares a search once so that Casa can be run against many items without normalising the text
// again. Palavras holds views into Normalizado, not copies, so that string has to stay unmodified
// and in place for as long as the words are used. Blank text yields no words, which Casa takes as
// a match for everything.
TPesquisa::TPesquisa(std::string_view Texto) : Normalizado(NormalizarBusca(Texto)) {
    // The view has to be taken from the member, not from the parameter: the caller's text is not
    // normalised and may be gone before Casa is called.
    std::string_view Resto = Normalizado;
    // Each round drops leading blanks and then cuts one word, so runs of blanks create no empty
    // words: "  Bloco  9 X" gives "bloco", "9" and "x".
    while (!Resto.empty()) {
        const auto Inicio = Resto.find_first_not_of(" \t\r\n");
        // Only blanks were left. Stopping here is required, because remove_prefix with npos would
        // go beyond the end of the view, which is undefined.
        if (Inicio == std::string_view::npos)
            break;
        Resto.remove_prefix(Inicio);
        // The last word has no blank after it and the search returns npos; taking the minimum
        // turns that into the remaining length, which both the cut and the removal below can use.
        const auto Fim = std::min(Resto.find_first_of(" \t\r\n"), Resto.size());
        Palavras.push_back(Resto.substr(0, Fim));
        Resto.remove_prefix(Fim);
    }
}

// Accepts an item by its code or by its name. NomeNormalizado must already have been through
// NormalizarBusca, as GerarInsumos does for NomeNormalizado; a raw upper-case name would not match
// the lower-case words.
bool TPesquisa::Casa(std::string_view NomeNormalizado, std::string_view Codigo) const {
    // Sem palavra nenhuma é "carregar todos".
    if (Palavras.empty())
        return true;
    // A lone number may be a code typed without its zeros: "5" matches "00005". The whole code has
    // to agree, so "50" does not match "00005". When it does not, the test goes on to the name,
    // which lets "25" still find "TUBO PVC, SOLDÁVEL, DN 25 MM, ÁGUA FRIA".
    if (Palavras.size() == 1 && SoDigitos(Palavras[0]) && SoDigitos(Codigo) &&
        SemZerosAEsquerda(Palavras[0]) == SemZerosAEsquerda(Codigo))
        return true;
    // All words must occur, in any order and also inside longer words: "25 tubo" finds a 25 mm
    // tube, and "te" also matches "latex". Punctuation in a word counts, since neither side has it
    // removed.
    for (const auto P : Palavras)
        if (NomeNormalizado.find(P) == std::string_view::npos)
            return false;
    return true;
}

// Suits a single comparison. It normalises and splits the text on every call, so to filter a whole
// list it is cheaper to build one TPesquisa and call Casa for each item. The temporary lives until
// the expression ends, so its word views are still valid inside Casa.
bool CasaPesquisa(std::string_view NomeNormalizado, std::string_view Codigo, std::string_view Texto) {
    return TPesquisa(Texto).Casa(NomeNormalizado, Codigo);
}

// Rounds to two decimals, halves away from zero: 3.14159 becomes 314.159, then 314, then 3.14. The
// result is the nearest double to that value, not an exact decimal. It also rounds the percentages
// of MaoObraComposicao.
double Centavos(double Valor) {
    return std::round(Valor * 100.0) / 100.0;
}

// ---- Estados e meses ----

const std::vector<std::string>& TCatalogo::UFs() {
    // Built on the first call and kept for the life of the program; C++ guarantees that this
    // initialisation runs once even with concurrent first calls. The returned reference therefore
    // stays valid.
    static const std::vector<std::string> Lista = [] {
        std::vector<std::string> L;
        // Copying in table order is what makes a position in this list usable as an index into
        // FatoresUF.
        for (const auto& F : FatoresUF)
            L.emplace_back(F.UF);
        return L;
    }();
    return Lista;
}

// The comparison is exact: "BR" gives 0, "AC" gives 1 and "sp" gives nothing. An empty result
// means an unknown state, and has to be handled before a price is requested, since the price
// methods do not check their indexes.
std::optional<std::size_t> TCatalogo::PosicaoUF(std::string_view UF) {
    const auto& L = UFs();
    for (std::size_t I = 0; I < L.size(); ++I)
        if (L[I] == UF)
            return I;
    return std::nullopt;
}

// Expects the first day of the month as text, just as GerarMeses writes it: "2023-12-01" is
// position 0 and "2026-11-01" is position 35. Another day of a listed month, such as "2024-01-15",
// is not found.
std::optional<std::size_t> TCatalogo::PosicaoMes(std::string_view Data) const {
    for (std::size_t I = 0; I < FMeses.size(); ++I)
        if (FMeses[I] == Data)
            return I;
    return std::nullopt;
}

// The order of these calls counts. Inputs must exist before a composition can be exploded, because
// its items refer to them by position and Insumo searches the map filled by GerarInsumos. Months
// must exist before a price is computed, since the price formula uses the position of the last
// one.
TCatalogo::TCatalogo() {
    GerarMeses();
    GerarInsumos();
    GerarComposicoes();
}

void TCatalogo::GerarMeses() {
    // 36 meses, de dezembro de 2023 a novembro de 2026.
    int Ano = 2023, Mes = 12;
    for (int I = 0; I < 36; ++I) {
        char Texto[32];
        // Zero padding gives each date the same ten characters, so text order is also date order
        // and PosicaoMes can compare whole strings.
        std::snprintf(Texto, sizeof Texto, "%04d-%02d-01", Ano, Mes);
        FMeses.emplace_back(Texto);
        // The increment happens inside the test: December goes to 13, which resets the month to 1
        // and advances the year, so 2023-12 is followed by 2024-01.
        if (++Mes > 12) {
            Mes = 1;
            ++Ano;
        }
    }
}

// Turns each variant of each family into one input. Codes rise along the way, which leaves
// FInsumos sorted by code, and positions in FInsumos become the identifiers used by FPorChave,
// compositions and price methods. For that reason the list must not be reordered afterwards.
void TCatalogo::GerarInsumos() {
    // The first input is "00005"; the later numbers follow from this one by the step at the end of
    // the loop.
    int Numero = 5;
    for (const auto& F : Familias()) {
        for (const auto& V : F.Variantes) {
            TInsumo I;
            I.Codigo = CodigoInsumo(Numero);
            // *V.Texto reads the first character, which is the terminator for an empty text. In
            // that case the model is already the complete name, as with "AGUARRÁS MINERAL".
            I.Nome = *V.Texto ? Substituir(F.Modelo, V.Texto) : std::string(F.Modelo);
            I.Unidade = F.Unidade;
            I.Tipo = F.Tipo;
            I.Familia = F.Familia;
            // Taken from the final name, so the trend, the wave, the flags and the regional noise
            // follow the product and not its place in the table.
            I.Semente = SementeTexto(I.Nome);
            I.NomeNormalizado = NormalizarBusca(I.Nome);
            I.Base = V.Preco;
            // Monthly growth rate, from 0.2% to just under 0.8%. The second key numbers the draws:
            // each property below uses its own number, because two properties sharing one would
            // get the same random value and move together.
            I.Tendencia = 0.002 + 0.006 * Acaso(I.Semente, 1);
            // Height of the periodic wave inside the exponent, from 0.01 to just under 0.05, so
            // the wave moves the price by about 1% to 5% either way.
            I.Amplitude = 0.01 + 0.04 * Acaso(I.Semente, 2);
            // Starting angle anywhere in a full turn (2π), so that different inputs do not peak in
            // the same month.
            I.Fase = 6.283185307179586 * Acaso(I.Semente, 3);
            // The draw is uniform in [0, 1), so comparing it with 0.6 marks about 60% of the
            // inputs.
            I.Representativo = Acaso(I.Semente, 4) < 0.6;
            // Mão de obra e encargos não têm foto; dos demais, pouco mais da metade.
            I.TemImagem = (F.Tipo == TTipoInsumo::Material || F.Tipo == TTipoInsumo::Equipamento) &&
                          Acaso(I.Semente, 5) < 0.55;
            // About one input in twenty skips this block and keeps its description as TInsumo
            // initialises it, so code that shows descriptions has to cope with inputs that did not
            // get one.
            if (Acaso(I.Semente, 6) >= 0.05) {
                I.DescricaoDetalhada = std::string(F.Descricao);
                if (*V.Texto)
                    I.DescricaoDetalhada += " Características: " + std::string(V.Texto) + ".";
                I.DescricaoDetalhada += " Unidade de medida: " + I.Unidade + ".";
                // Closes the description with what the price includes, in step with how
                // PrecoInsumoNaUF derives the regimes.
                switch (F.Tipo) {
                case TTipoInsumo::MaoDeObra:
                    I.DescricaoDetalhada +=
                        " Os preços desonerado e não desonerado incluem os encargos sociais de cada regime; "
                        "o preço sem encargos é só o salário-hora.";
                    break;
                case TTipoInsumo::Equipamento:
                    I.DescricaoDetalhada +=
                        " Preço de referência de locação ou custo horário, sem mão de obra de operação.";
                    break;
                // Takes in materials and also the services type, so water, energy and
                // complementary charges receive the same closing sentence as materials.
                default:
                    I.DescricaoDetalhada += " Preço de aquisição posto obra, com impostos, sem frete.";
                    break;
                }
            }
            // Has to run before push_back: the current size is the position the new input is about
            // to take. The key uses the family id and the raw variant text, such as
            // "cimento|COMPOSTO CP II-32", and ends in the bar for an empty variant, as in "po|".
            FPorChave[std::string(F.Id) + "|" + V.Texto] = FInsumos.size();
            FInsumos.push_back(std::move(I));
            // Advances by 3 to 61, leaving irregular gaps between codes. The step is always
            // positive, so codes are unique and rising, and it depends only on the current number,
            // so the sequence is the same on each run.
            Numero += 3 + static_cast<int>(Combinar(Numero, 77) % 59);
        }
    }
}

// Computes base price times regional factor times time series, then derives the three regimes from
// the type. Nothing is cached and the indexes are not checked: they must be valid positions in
// FInsumos, FatoresUF and FMeses. PrecoInsumo calls it for the real states and handles position 0
// itself.
TPrecos TCatalogo::PrecoInsumoNaUF(std::size_t Insumo, std::size_t Uf, std::size_t Mes) const {
    const TInsumo& I = FInsumos[Insumo];
    const TFatoresUF& F = FatoresUF[Uf];
    // Labour follows the state's wage level, the other types its material level. The random part
    // varies by input and state but not by month, from -4% to just under +4%, so a state stays
    // consistently dearer or cheaper for a given item. The third key, 11, keeps this draw apart
    // from the ones made in GerarInsumos.
    const double Fator = (I.Tipo == TTipoInsumo::MaoDeObra ? F.Salario : F.Material) *
                         (1.0 + 0.08 * (Acaso(I.Semente, Uf, 11) - 0.5));
    const double M = static_cast<double>(Mes);
    // The last month is the reference point of the trend, so base prices describe the end of the
    // series and earlier months are discounted from it. The list must not be empty, or the
    // unsigned size minus one would wrap.
    const double Ultimo = static_cast<double>(FMeses.size() - 1);
    // Trend, wave and noise are added inside the exponent, so the factor is always positive. With
    // a trend of 0.005, month 0 of 36 contributes 0.005 * (0 - 35) = -0.175, about 16% below the
    // last month. The wave advances 0.55 radian a month, a cycle of roughly 11.4 months. The noise
    // stays within 0.6% either way; Uf * 1000 + Mes gives each state and month its own key while
    // there are fewer than 1000 months.
    const double Serie = std::exp(I.Tendencia * (M - Ultimo) + I.Amplitude * std::sin(I.Fase + 0.55 * M) +
                                  0.012 * (Acaso(I.Semente, Uf * 1000 + Mes, 12) - 0.5));
    const double P = I.Base * Fator * Serie;
    // Rounds first and then applies a floor of one cent, so a very cheap item that would round to
    // 0.00 still has a price: 0.004 becomes 0.01.
    auto Positivo = [](double V) { return std::max(0.01, Centavos(V)); };
    TPrecos R;
    switch (I.Tipo) {
    // The wage is rounded before the charges are applied, so the loaded prices can be reproduced
    // from the displayed wage. For 10.00 in SP: 10.00 * 1.881 = 18.81 and 10.00 * 2.162 = 21.62.
    case TTipoInsumo::MaoDeObra:
        R.SemEncargos = Positivo(P);
        R.Desonerado = Positivo(R.SemEncargos * (1.0 + F.EncargosDes));
        R.NaoDesonerado = Positivo(R.SemEncargos * (1.0 + F.EncargosNao));
        break;
    case TTipoInsumo::Equipamento:
        // O custo horário carrega parcela de manutenção com mão de obra: os regimes diferem pouco.
        R.Desonerado = Positivo(P);
        // Example: a computed price of 100.00 gives 102.00 here, 98.50 without charges and 100.00
        // for the remaining regime. All three start from the unrounded P, unlike labour, which
        // starts from the rounded wage.
        R.NaoDesonerado = Positivo(P * 1.02);
        R.SemEncargos = Positivo(P * 0.985);
        break;
    // Materials and services carry no payroll charges, so the three regimes share one price.
    default:
        R.Desonerado = R.NaoDesonerado = R.SemEncargos = Positivo(P);
        break;
    }
    return R;
}

// Entry point for input prices. A real state goes straight to PrecoInsumoNaUF, while position 0
// costs one evaluation per state, which adds up when a composition with many inputs is priced for
// the whole country.
TPrecos TCatalogo::PrecoInsumo(std::size_t Insumo, std::size_t Uf, std::size_t Mes) const {
    if (Uf != 0)
        return PrecoInsumoNaUF(Insumo, Uf, Mes);
    // Média nacional: média simples das 27 UFs.
    TPrecos Soma;
    // Starts at 1 to leave out the BR row, whose charges are zero and would pull the labour
    // average down. The values added are the rounded state prices, so the average agrees with what
    // is shown for each state.
    for (std::size_t U = 1; U < QuantidadeUFs; ++U) {
        TPrecos P = PrecoInsumoNaUF(Insumo, U, Mes);
        Soma.Desonerado += P.Desonerado;
        Soma.NaoDesonerado += P.NaoDesonerado;
        Soma.SemEncargos += P.SemEncargos;
    }
    // The divisor leaves out the BR row just as the loop does: 28 - 1 = 27. The two have to change
    // together.
    const double N = static_cast<double>(QuantidadeUFs - 1);
    return {Centavos(Soma.Desonerado / N), Centavos(Soma.NaoDesonerado / N), Centavos(Soma.SemEncargos / N)};
}

// Adds quantity times unit price over the flattened list, so nested compositions need no recursion
// here. For position 0 it uses the national average of each input, which can differ by cents from
// averaging the composition's state prices. An empty list gives a total of zero.
TPrecos TCatalogo::PrecoComposicao(std::size_t Composicao, std::size_t Uf, std::size_t Mes) const {
    // The sums below build on the initial values of TPrecos, so its members have to start at zero.
    TPrecos Soma;
    for (const auto& [Insumo, Quantidade] : FComposicoes[Composicao].Explodida) {
        TPrecos P = PrecoInsumo(Insumo, Uf, Mes);
        Soma.Desonerado += Quantidade * P.Desonerado;
        Soma.NaoDesonerado += Quantidade * P.NaoDesonerado;
        Soma.SemEncargos += Quantidade * P.SemEncargos;
    }
    // Rounding waits for the total. Three lines of 0.104 add up to 0.312 and give 0.31; rounded
    // one by one they would give 0.30. Separately rounded lines may therefore not add up to the
    // total returned here.
    return {Centavos(Soma.Desonerado), Centavos(Soma.NaoDesonerado), Centavos(Soma.SemEncargos)};
}

// Gives the labour share of a composition's cost as a percentage from 0 to 100, one for each
// regime with charges. It walks the same list with the same unit prices as PrecoComposicao, so the
// share refers to the same cost, except that the totals are left unrounded.
TParcelaMaoObra TCatalogo::MaoObraComposicao(std::size_t Composicao, std::size_t Uf, std::size_t Mes) const {
    double TotalDes = 0, TotalNao = 0, MoDes = 0, MoNao = 0;
    for (const auto& [Insumo, Quantidade] : FComposicoes[Composicao].Explodida) {
        TPrecos P = PrecoInsumo(Insumo, Uf, Mes);
        TotalDes += Quantidade * P.Desonerado;
        TotalNao += Quantidade * P.NaoDesonerado;
        // Labour is recognised by the type of the input alone. Complementary charges such as meals
        // and transport are typed as services, so they raise the total but not the labour part.
        if (FInsumos[Insumo].Tipo == TTipoInsumo::MaoDeObra) {
            MoDes += Quantidade * P.Desonerado;
            MoNao += Quantidade * P.NaoDesonerado;
        }
    }
    TParcelaMaoObra R;
    // Skips the division for a composition without cost and leaves the share at its initial value.
    // Otherwise, labour of 30 in a total of 80 gives 100 * 30 / 80 = 37.5.
    if (TotalDes > 0)
        R.Desonerado = Centavos(100.0 * MoDes / TotalDes);
    if (TotalNao > 0)
        R.NaoDesonerado = Centavos(100.0 * MoNao / TotalNao);
    return R;
}

// Binary search over FInsumos, which GerarInsumos leaves sorted by code. The code has to be
// complete: "5" does not find "00005", because leading zeros are ignored only in TPesquisa::Casa.
std::optional<std::size_t> TCatalogo::InsumoPorCodigo(std::string_view Codigo) const {
    auto It = std::lower_bound(FInsumos.begin(), FInsumos.end(), Codigo,
                               [](const TInsumo& I, std::string_view C) { return I.Codigo < C; });
    // lower_bound returns the first code that is not smaller, which may be a different code or the
    // end of the list. The end has to be tested first, since it must not be dereferenced.
    if (It != FInsumos.end() && It->Codigo == Codigo)
        return static_cast<std::size_t>(It - FInsumos.begin());
    return std::nullopt;
}

// The same search with numeric codes. It depends on FComposicoes being in rising code order; an
// entry out of place could make existing codes appear missing.
std::optional<std::size_t> TCatalogo::ComposicaoPorCodigo(int64_t Codigo) const {
    auto It = std::lower_bound(FComposicoes.begin(), FComposicoes.end(), Codigo,
                               [](const TComposicao& C, int64_t K) { return C.Codigo < K; });
    if (It != FComposicoes.end() && It->Codigo == Codigo)
        return static_cast<std::size_t>(It - FComposicoes.begin());
    return std::nullopt;
}

// Flattens a composition into total quantities of plain inputs, which is the form the price
// methods use. It reads C.Itens and replaces C.Explodida, so it has to run after the items are
// complete and again if they change.
void TCatalogo::Explodir(TComposicao& C) const {
    // The map merges an input that arrives by several paths and keeps the result ordered by
    // position. With 1 kg of cement used directly and 2 units of a sub-composition that takes 3 kg
    // each, the cement line ends at 1 + 2 * 3 = 7 kg.
    std::map<std::size_t, double> Soma;
    for (const auto& Item : C.Itens) {
        // The flag decides what Indice refers to: a position in FInsumos for a plain input, a
        // position in FComposicoes for a sub-composition. A sub-composition not yet exploded would
        // have an empty list and silently add nothing.
        if (!Item.EhComposicao) {
            Soma[Item.Indice] += Item.Quantidade;
            continue;
        }
        // As sub-composições vêm antes na lista e já estão explodidas: sem ciclos por construção.
        for (const auto& [Insumo, Quantidade] : FComposicoes[Item.Indice].Explodida)
            Soma[Insumo] += Item.Quantidade * Quantidade;
    }
    // Replaces any earlier content instead of appending, so exploding the same composition twice
    // does not double its quantities.
    C.Explodida.assign(Soma.begin(), Soma.end()); // índice crescente = código crescente
}

// Finds an input by family id and variant text instead of by code, so callers do not break when
// codes shift. Both parts must match the family table byte for byte, accents included;
// single-product families take an empty variant.
std::size_t TCatalogo::Insumo(std::string_view Familia, std::string_view Variante) const {
    std::string Chave = std::string(Familia) + "|" + std::string(Variante);
    // Uses find because this method is const and operator[] would insert a zero index for a
    // missing key, quietly pointing to the first input.
    auto It = FPorChave.find(Chave);
    // A wrong key is a mistake in the catalogue's own definitions, not in user input, so it raises
    // an exception naming the key instead of returning an empty result.
    if (It == FPorChave.end())
        throw std::logic_error("insumo do catálogo inexistente: " + Chave);
    return It->second;
}
