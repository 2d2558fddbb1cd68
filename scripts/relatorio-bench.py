#!/usr/bin/env python3
"""Junta os resultados JSON dos benchmarks num relatório: cada figura, o piso medido na mesma execução e a razão."""
import json
import pathlib
import sys

pasta = pathlib.Path(sys.argv[1])
def limpar(nome):
    for sufixo in ("/manual_time", "/min_time:2.000", "/real_time", "/iterations:200", "/iterations:50", "/iterations:30", "/iterations:20", "/iterations:10", "/iterations:5", "/iterations:3", "/iterations:1"):
        nome = nome.replace(sufixo, "")
    return nome


# Com repetições, vale a mediana de cada medida (a máquina tem ruído de uma execução para outra).
medidas = {}
for arquivo in sorted(pasta.glob("*.json")):
    for b in json.loads(arquivo.read_text()).get("benchmarks", []):
        nome = limpar(b.get("run_name", b["name"]))
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medidas[nome] = b
        elif nome not in medidas:
            medidas[nome] = b


def tempo(nome):
    b = medidas.get(nome)
    if not b or b.get("error_occurred"):
        return None, ""
    return b["real_time"], b["time_unit"]


def linha(titulo, nome, piso, meta):
    f, u = tempo(nome)
    p, _ = tempo(piso)
    if f is None or p is None:
        return f"| {titulo} | não medido | | | {meta} |"
    razao = f / p
    ok = "" if meta == "—" else (" (dentro)" if razao <= float(meta.split()[-1].rstrip("×")) else " (FORA)")
    return f"| {titulo} | {f:.3f} {u} | {p:.3f} {u} | {razao:.2f}{ok} | {meta} |"


print("# Relatório dos benchmarks\n")
print("Mediana de 5 repetições de cada medida; piso medido na mesma execução.\n")
print("| Medida | Figura | Piso | Razão | Meta |")
print("|---|---|---|---|---|")
for n in (20, 50, 100):
    meta = 1.2 if n == 20 else 1.5
    alt = medidas.get(f"BM_PaginaContraPiso/{n}")
    if alt and not alt.get("error_occurred"):
        # Janela e piso alternados na mesma volta: a razão que vale.
        r = alt["razao"]
        print(f"| Página do cache na janela, {n} linhas (alternada com o piso) | {alt['janela_us']:.3f} us | "
              f"{alt['piso_us']:.3f} us | {r:.2f}{' (dentro)' if r <= meta else ' (FORA)'} | até {meta}× |")
    print(linha(f"Página do cache na janela, {n} linhas (medidas em separado)", f"BM_PaginaCacheJanela/{n}",
                f"BM_PisoPagina/{n}", "—"))
print(linha("ConsultarInsumos HTTPS local", "BM_ConsultarInsumos", "BM_PisoCurlCru", "até 1.1×"))
print(linha("ConsultarInsumos no serviço de demonstração, contra o servidor de teste (conexões novas)", "BM_ConsultarInsumosDemo/reuso:0", "BM_ConsultarInsumosTeste/reuso:0", "até 1.5×"))
print(linha("ConsultarInsumos no serviço de demonstração, contra o servidor de teste (conexão mantida)", "BM_ConsultarInsumosDemo/reuso:1", "BM_ConsultarInsumosTeste/reuso:1", "até 1.5×"))
print(linha("LerCache, 1 000 000 contra 1 000 páginas", "BM_LerCache/1000000", "BM_LerCache/1000", "até 2×"))
print(linha("LerCache, 100 000 contra 1 000 páginas", "BM_LerCache/100000", "BM_LerCache/1000", "até 2×"))
print(linha("GravarCache, 1 000 000 contra 1 000 páginas", "BM_GravarCache/1000000", "BM_GravarCache/1000", "até 2×"))
print(linha("GravarCache, 100 000 contra 1 000 páginas", "BM_GravarCache/100000", "BM_GravarCache/1000", "até 2×"))
print(linha("Todas as páginas de 2 000 linhas, já no cache", "BM_TodasPaginasCache", "BM_PisoLeiturasCache", "até 1.3×"))
print(linha("Curva ABC de insumos, 200 composições guardadas (meta absoluta: até 100 ms)", "BM_CurvaAbcInsumosGuardadas", "BM_PisoSomaNuaInsumos", "—"))
print(linha("Exportar 10 000 linhas para XLSX", "BM_ExportarXlsx", "BM_PisoXlsxLacoNu", "até 1.5×"))
print(linha("Orçamento de 2 000 itens para XLSX (sintético com fórmulas)", "BM_ExportarOrcamentoXlsx", "BM_PisoOrcamentoXlsxLacoNu", "até 1.5×"))
print(linha("Quantidade editada na janela do orçamento, 2 000 itens", "BM_JanelaEditarQuantidade", "BM_PisoNucleoRecalculo", "—"))
# O piso é um diálogo mínimo que carrega as mesmas bibliotecas que o programa.
print(linha("Início até o login mostrado", "BM_InicioAteLogin", "BM_PisoDialogoMinimo", "até 1.3×"))
print(linha("Pintura do gráfico do insumo, 24 pontos, 800 × 275", "BM_GraficoInsumo", "BM_PisoPintura", "—"))
print(linha("Pintura do gráfico da composição, 24 pontos, 800 × 275", "BM_GraficoComposicao", "BM_PisoPintura", "—"))
print(linha("PDF de uma consulta de 1 000 linhas (5 colunas), em memória", "BM_PdfConsulta/1000", "BM_PisoPdf/1000", "—"))

# As duas consultas alternadas na mesma volta; a razão é a dos contadores da mesma execução.
cons = medidas.get("BM_ConsultaImportadoContraInventado")
if not cons or cons.get("error_occurred"):
    print("| Consulta no catálogo importado de um mês real, contra a mesma no inventado | não medido | | | até 1.2× |")
else:
    r = cons["razao"]
    print(f"| Consulta no catálogo importado de um mês real (busca de insumos e de composições, página de 20), contra a "
          f"mesma no inventado | {cons['importado_ms']:.3f} ms | {cons['inventado_ms']:.3f} ms | {r:.2f}"
          f"{' (dentro)' if r <= 1.2 else ' (FORA)'} | até 1.2× |")

# Importação de um mês real: metas absolutas (20 s em 2 núcleos, 200 MB de pico); o piso é só ler o XML.
imp, u = tempo("BM_ImportarMesReal")
piso_imp, _ = tempo("BM_PisoLerXml")
pico_imp = medidas.get("BM_ImportarMesReal", {}).get("pico_KiB")
if imp is None or piso_imp is None or not pico_imp:
    print("| Importação de um mês real do SINAPI, 2 núcleos | não medido | | | até 20 s e 200 MB |")
else:
    ok = " (dentro)" if imp <= 20000 and pico_imp <= 200 * 1024 else " (FORA)"
    print(f"| Importação de um mês real do SINAPI (6 100 insumos, 10 600 composições, 56 000 linhas do Analítico), "
          f"2 núcleos | {imp / 1000:.1f} s, pico {pico_imp / 1024:.0f} MB{ok} | {piso_imp / 1000:.1f} s (só ler o XML) | "
          f"{imp / piso_imp:.2f} | até 20 s e 200 MB |")

# A meta aqui é absoluta: a maior parada, não a razão contra o piso.
parada, u = tempo("BM_ParadaDaInterfaceNaEspera")
piso_parada, _ = tempo("BM_PisoLacoParado")
if parada is None or piso_parada is None:
    print("| Maior parada da interface numa chamada parada de 2 s | não medido | | | até 50 ms |")
else:
    ok = " (dentro)" if parada <= 50 else " (FORA)"
    print(f"| Maior parada da interface numa chamada parada de 2 s | {parada:.1f} {u}{ok} | {piso_parada:.1f} {u} | "
          f"{parada / piso_parada:.2f} | até 50 ms |")
mem = medidas.get("BM_MemoriaPrincipalDuasPaginas", {}).get("pico_KiB")
piso = medidas.get("BM_PisoJanelaPrincipal", {}).get("pico_KiB")
piso_nu = medidas.get("BM_PisoDialogoMinimo", {}).get("pico_KiB")
if mem and piso:
    r = mem / piso
    print(f"| Pico de memória, principal com duas páginas de 100 linhas (piso: janela vazia do mesmo tamanho, libcurl e SQLite iniciados) | {mem:.0f} KiB | {piso:.0f} KiB | {r:.2f}{' (dentro)' if r <= 1.3 else ' (FORA)'} | até 1.3× |")
if mem and piso_nu:
    print(f"| O mesmo pico contra o diálogo do acesso (o piso de antes) | {mem:.0f} KiB | {piso_nu:.0f} KiB | {mem / piso_nu:.2f} | — |")

print("\nPartes da consulta de página vinda do cache (µs):\n")
print("| Linhas | Ler cache | Analisar JSON | Textos das linhas | Preencher grade | Janela inteira |")
print("|---|---|---|---|---|---|")
for n in (20, 50, 100):
    partes = [tempo(f"BM_Parte{i}_{nome}/{n}")[0] for i, nome in
              ((1, "LerCache"), (2, "AnalisarJson"), (3, "TextosLinhas"), (4, "PreencherGrade"))]
    total = tempo(f"BM_PaginaCacheJanela/{n}")[0]
    fmt = lambda v: "—" if v is None else f"{v:.1f}"
    print(f"| {n} | " + " | ".join(fmt(v) for v in partes) + f" | {fmt(total)} |")

# Planilhas hostis: cada uma recusada, em bem menos de um segundo por MB do arquivo (meio segundo, contando ao
# menos 1 MB: um arquivo de poucos KB paga o início do processo e a criação do banco) e abaixo de 256 MB.
print("\nPlanilhas hostis no tamanho real (importação recusada; \"-mente\": o zip declara o tamanho comprimido "
      "como o descomprimido):\n")
print("| Planilha | Arquivo | Tempo | s por MB (ao menos 1) | Pico de memória | Pico na pasta de estado | Meta |")
print("|---|---|---|---|---|---|---|")
piso_recusa, _ = tempo("BM_PisoRecusa")
for nome in sorted(n for n in medidas if n.startswith("BM_PlanilhaHostil/")):
    b = medidas[nome]
    titulo = nome.split("/", 1)[1]
    if b.get("error_occurred"):
        print(f"| {titulo} | | {b.get('error_message', 'erro')} (FORA) | | | | recusada |")
        continue
    s = b["real_time"] / 1000
    mb = b.get("arquivo_MB", 0)
    pico = b.get("pico_KiB", 0) / 1024
    por_mb = s / max(mb, 1)
    ok = " (dentro)" if por_mb < 0.5 and pico < 256 else " (FORA)"
    print(f"| {titulo} | {mb:.3f} MB | {s:.2f} s | {por_mb:.2f} | {pico:.1f} MiB | "
          f"{b.get('disco_KiB', 0) / 1024:.1f} MiB | < 0,5 s/MB, < 256 MB{ok} |")
if piso_recusa is not None:
    print(f"\nPiso: recusa de um zip vazio, {piso_recusa:.0f} ms.")

# Linha com atraso: o relé segura 25 ms em cada sentido (50 ms de ida e volta). Idas e voltas a mais =
# (tempo a 50 ms - tempo sem atraso) / 50 ms, medidos na mesma execução, com o reuso ligado e desligado.
IDA_E_VOLTA_MS = 50.0
for titulo, nome, meta in (("Abrir um orçamento de 2 000 itens", "BM_AbrirOrcamento", 200.0),
                           ("Salvar um orçamento de 2 000 itens", "BM_SalvarOrcamento", 100.0),
                           ("Quantidade editada na janela do orçamento, 2 000 itens", "BM_JanelaEditarQuantidade", 5.0)):
    f, u = tempo(nome)
    if f is None:
        print(f"\n{titulo}: não medido (meta {meta:g} ms)")
    else:
        print(f"\n{titulo}: {f:.2f} {u}{' (dentro)' if f <= meta else ' (FORA)'} (meta {meta:g} ms)")
le = medidas.get("BM_ListasExplodidas200")
if le and not le.get("error_occurred"):
    voltas = le.get("idas_e_voltas", 0)
    print(f"\nCurva ABC de insumos sem nada guardado: listas explodidas de {le.get('composicoes', 0):.0f} composições "
          f"distintas pela linha de 50 ms: {le['real_time']:.0f} ms, {voltas:.1f} idas e voltas"
          f"{' (dentro)' if voltas <= 40 else ' (FORA)'} (meta 40, no máximo 6 em voo)")

g = medidas.get("BM_PrecosGuardados200")
if g and not g.get("error_occurred"):
    pedidos = g.get("pedidos_por_precificacao", -1)
    print(f"\nPreço de 200 itens já guardados na mesma base, janela do orçamento pela linha de 50 ms: "
          f"{g['real_time']:.1f} ms, {pedidos:.0f} pedidos ao serviço{' (dentro)' if pedidos == 0 else ' (FORA)'} "
          f"(meta 0; antes das medidas, uma precificação pergunta e guarda)")
else:
    print("\nPreço de 200 itens já guardados na mesma base: não medido (meta 0 pedidos)")

b = medidas.get("BM_Reprecificar200")
if b and not b.get("error_occurred"):
    print(f"\nPreço de 200 itens distintos pela linha de 50 ms: {b['real_time']:.0f} {b['time_unit']}, "
          f"{b.get('idas_e_voltas', 0):.1f} idas e voltas{' (dentro)' if b.get('idas_e_voltas', 99) <= 40 else ' (FORA)'} (meta 40)")
print("\nCliente numa linha com 50 ms de ida e volta (relé TCP), contra o serviço de demonstração real:\n")
print("| Medida | Reuso de conexões | A 50 ms | Sem atraso | Idas e voltas a mais | Conexões por chamada | Meta |")
print("|---|---|---|---|---|---|---|")
for titulo, nome, meta in (
        ("Consulta de página depois da primeira", "BM_RedePagina", 1.3),
        ("Abrir um insumo (detalhes, figura, primeiro histórico), uma chamada depois da outra", "BM_RedeInsumo", 4.0),
        ("Abrir uma composição e as duas abas, uma chamada depois da outra", "BM_RedeComposicao", None),
        ("Início completo (login, referências, primeira página)", "BM_RedeInicio", 4.1)):
    for reuso, rotulo in ((1, "ligado"), (0, "desligado")):
        com, u = tempo(f"{nome}/atraso:25/reuso:{reuso}")
        sem, _ = tempo(f"{nome}/atraso:0/reuso:{reuso}")
        conexoes = medidas.get(f"{nome}/atraso:25/reuso:{reuso}", {}).get("conexoes_por_operacao")
        cx = "—" if conexoes is None else f"{conexoes:.2f}"
        if com is None or sem is None:
            print(f"| {titulo} | {rotulo} | não medido | | | {cx} | {'—' if meta is None else f'até {meta:g}'} |")
            continue
        voltas = (com - sem) / IDA_E_VOLTA_MS
        ok = "" if reuso == 0 or meta is None else (" (dentro)" if voltas <= meta else " (FORA)")
        m = "—" if meta is None else f"até {meta:g}"
        print(f"| {titulo} | {rotulo} | {com:.1f} {u} | {sem:.1f} {u} | {voltas:.2f}{ok} | {cx} | {m} |")

# Um insumo nos 27 estados e na média nacional (28 consultas) pela mesma linha: até seis em voo com o reuso
# (a janela da comparação) contra uma por vez com conexões novas.
print("\nComparação de um insumo entre os estados (28 consultas) a 50 ms de ida e volta:\n")
print("| Modo | A 50 ms | Sem atraso | Idas e voltas a mais | Conexões por comparação | Meta |")
print("|---|---|---|---|---|---|")
for rotulo, sufixo, meta in (("até 6 em voo, conexões reaproveitadas", "reuso:1/em_voo:6", 6.0),
                             ("uma por vez, conexões novas", "reuso:0/em_voo:1", None)):
    com, u = tempo(f"BM_RedeComparacao/atraso:25/{sufixo}")
    sem, _ = tempo(f"BM_RedeComparacao/atraso:0/{sufixo}")
    conexoes = medidas.get(f"BM_RedeComparacao/atraso:25/{sufixo}", {}).get("conexoes_por_comparacao")
    cx = "—" if conexoes is None else f"{conexoes:.2f}"
    m = "—" if meta is None else f"até {meta:g}"
    if com is None or sem is None:
        print(f"| {rotulo} | não medido | | | {cx} | {m} |")
        continue
    voltas = (com - sem) / IDA_E_VOLTA_MS
    ok = "" if meta is None else (" (dentro)" if voltas <= meta else " (FORA)")
    print(f"| {rotulo} | {com:.1f} {u} | {sem:.1f} {u} | {voltas:.2f}{ok} | {cx} | {m} |")

# As janelas de detalhe reais, cada abertura com a primeira ativação das abas, pela mesma linha.
print("\nJanelas de detalhe a 50 ms de ida e volta (abertura e primeira ativação das abas), serviço de demonstração real:\n")
print("| Janela | A 50 ms | Sem atraso | Idas e voltas a mais | Conexões por abertura | Meta |")
print("|---|---|---|---|---|---|")
for titulo, nome in (("Insumo (detalhes, foto, histórico)", "BM_JanelaInsumo"),
                     ("Composição (detalhes e itens, explodida, histórico)", "BM_JanelaComposicao")):
    com, u = tempo(f"{nome}/atraso:25")
    sem, _ = tempo(f"{nome}/atraso:0")
    conexoes = medidas.get(f"{nome}/atraso:25", {}).get("conexoes_por_abertura")
    cx = "—" if conexoes is None else f"{conexoes:.2f}"
    if com is None or sem is None:
        print(f"| {titulo} | não medido | | | {cx} | até 1.3 |")
        continue
    voltas = (com - sem) / IDA_E_VOLTA_MS
    print(f"| {titulo} | {com:.1f} {u} | {sem:.1f} {u} | {voltas:.2f}{' (dentro)' if voltas <= 1.3 else ' (FORA)'} | {cx} | até 1.3 |")

# Sem serviço, do que ficou guardado. A meta vale para o carregar numa janela já montada contra a página do
# cache na principal também montada, os dois alternados na mesma volta do mesmo processo (o ruído da máquina
# cai igual nos dois); medidos em separado, e a abertura inteira (montar e destruir), ficam de referência.
print("\nJanelas de detalhe sem serviço, do que ficou guardado, contra a página de 20 linhas do cache na principal:\n")
print("| Janela | Medida | Sem conexão | Página do cache (20) | Razão | Meta |")
print("|---|---|---|---|---|---|")
pagina, up = tempo("BM_PaginaCacheJanela/20")
for titulo, alternada, carga, abertura in (
        ("Insumo", "BM_InsumoContraPagina", "BM_CarregarInsumoSemConexao", "BM_JanelaInsumoSemConexao/0"),
        ("Composição", "BM_ComposicaoContraPagina", "BM_CarregarComposicaoSemConexao",
         "BM_JanelaComposicaoSemConexao/0")):
    alt = medidas.get(alternada)
    if alt and not alt.get("error_occurred") and "razao" in alt:
        r = alt["razao"]
        print(f"| {titulo} | carregar na janela montada (com a primeira ativação das abas), alternado com a página "
              f"| {alt['carga_us']:.1f} us | {alt['pagina_us']:.1f} us | {r:.2f}{' (dentro)' if r <= 2.0 else ' (FORA)'} "
              f"| até 2× |")
    else:
        print(f"| {titulo} | carregar alternado com a página | não medido | | | até 2× |")
    for medida, nome in (("o mesmo carregar, medido em separado", carga),
                         ("abertura inteira (montar, carregar, destruir)", abertura)):
        f, u = tempo(nome)
        if f is None or pagina is None:
            print(f"| {titulo} | {medida} | não medido | | | — |")
            continue
        print(f"| {titulo} | {medida} | {f:.1f} {u} | {pagina:.1f} {up} | {f / pagina:.2f} | — |")
tentativas, ut = tempo("BM_TentativasSemConexao")
if tentativas is not None and pagina is not None:
    print(f"| Referência | só as três tentativas do insumo (a espera junta, sem cache nem tela) | {tentativas:.1f} {ut} "
          f"| {pagina:.1f} {up} | {tentativas / pagina:.2f} | — |")
