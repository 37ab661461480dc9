#!/usr/bin/env python3
"""A hostile remote client: HTTP/2 over TLS written by hand, with a valid client certificate.

    cliente_http2_bruto.py HOST PORT CA CERT KEY MODE N FIM [CONEXOES [ack-tardio]]

MODE
  abertos  opens N streams of the session method, one after another without waiting,
           and sends nothing on them;
  reset    opens N streams and resets each at once (HEADERS and RST_STREAM, in bursts);
  ocioso   only sets the connection up (preface and SETTINGS) and stays silent.
It does so on each of CONEXOES connections (1 unless given). With "ack-tardio" it
acknowledges the server's SETTINGS only once its streams are sent (so that a limit the server
announces there is not yet in force for them).
Then it holds the connections, answering the server's SETTINGS and PINGs, until the file FIM
exists, the server closes them all, or 60 s pass. It prints what it did and what the server
said, one "name value" per line: "pronto" once the streams are sent (the test measures
then); "todos_encerrados_apos" the seconds after "pronto" when the server had ended every
stream opened (at once, when it happens); at the end "fechada_apos" the seconds after
"pronto" when the server had closed every connection, "encerrados" the streams the server
ended (a HEADERS that ends the stream, or RST_STREAM) and "mantidos" those still open.
Only the standard library: the header block is HPACK literals without Huffman coding.
"""
import os
import select
import socket
import ssl
import struct
import sys
import time

DATA, HEADERS, RST_STREAM, SETTINGS, PING, GOAWAY, WINDOW_UPDATE = 0, 1, 3, 4, 6, 7, 8
END_STREAM, END_HEADERS, ACK = 0x1, 0x4, 0x1
CANCEL = 0x8


def frame(kind, flags, stream, payload=b""):
    return struct.pack(">I", len(payload))[1:] + bytes([kind, flags]) + struct.pack(">I", stream) + payload


def literal(name, value):
    # Literal header field without indexing, new name; lengths below 127 fit one byte.
    name, value = name.encode(), value.encode()
    return b"\x00" + bytes([len(name)]) + name + bytes([len(value)]) + value


class Conexao:
    def __init__(self, host, port, ca, cert, key, ack_tardio=False):
        contexto = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
        contexto.load_verify_locations(ca)
        contexto.load_cert_chain(cert, key)
        contexto.set_alpn_protocols(["h2"])
        bruto = socket.create_connection((host, port), timeout=30)
        self.sock = contexto.wrap_socket(bruto, server_hostname=host)
        self.sock.setblocking(False)
        self.entrada = b""
        self.saida = b""
        self.fechada = False
        self.ack_tardio = ack_tardio
        self.acks_devidos = 0
        self.abertos = set()
        self.encerrados = set()
        self.contas = {"rst_recebidos": 0, "headers_recebidos": 0, "goaway": -1, "pings": 0,
                       "max_streams_do_servidor": -1}
        self.bloco = (literal(":method", "POST") + literal(":scheme", "https") +
                      literal(":path", "/qk.transport.ComServer/Session") +
                      literal(":authority", "%s:%d" % (host, port)) +
                      literal("content-type", "application/grpc") + literal("te", "trailers"))
        self.envia(b"PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n" + frame(SETTINGS, 0, 0))

    def envia(self, dados):
        self.saida += dados
        self.bombeia(0)

    # Writes what is pending and reads what came, waiting at most `espera` seconds.
    def bombeia(self, espera):
        limite = time.monotonic() + espera
        while not self.fechada:
            quer = [self.sock] if self.saida else []
            resto = max(0.0, limite - time.monotonic())
            if self.sock.pending():
                resto = 0.0
            legiveis, gravaveis, _ = select.select([self.sock], quer, [], resto)
            progresso = False
            if gravaveis and self.saida:
                try:
                    n = self.sock.send(self.saida[:65536])
                    self.saida = self.saida[n:]
                    progresso = True
                except (ssl.SSLWantWriteError, ssl.SSLWantReadError, BlockingIOError):
                    pass
                except OSError:
                    self.fechada = True
            if legiveis or self.sock.pending():
                try:
                    pedaco = self.sock.recv(65536)
                    if not pedaco:
                        self.fechada = True
                    self.entrada += pedaco
                    self.le_quadros()
                    progresso = True
                except (ssl.SSLWantReadError, ssl.SSLWantWriteError, BlockingIOError):
                    pass
                except OSError:
                    self.fechada = True
            if not progresso and time.monotonic() >= limite and not self.saida:
                return
            if not progresso and time.monotonic() >= limite + 30:
                return   # a server that takes nothing more for 30 s

    def le_quadros(self):
        while len(self.entrada) >= 9:
            tamanho = int.from_bytes(self.entrada[:3], "big")
            if len(self.entrada) < 9 + tamanho:
                return
            tipo, flags = self.entrada[3], self.entrada[4]
            stream = struct.unpack(">I", self.entrada[5:9])[0] & 0x7FFFFFFF
            carga = self.entrada[9:9 + tamanho]
            self.entrada = self.entrada[9 + tamanho:]
            if tipo == SETTINGS and not flags & ACK:
                for i in range(0, len(carga) - 5, 6):
                    ident, valor = struct.unpack(">HI", carga[i:i + 6])
                    if ident == 3:
                        self.contas["max_streams_do_servidor"] = valor
                if self.ack_tardio:
                    self.acks_devidos += 1
                else:
                    self.saida += frame(SETTINGS, ACK, 0)
            elif tipo == PING and not flags & ACK:
                self.contas["pings"] += 1
                self.saida += frame(PING, ACK, 0, carga)
            elif tipo == RST_STREAM:
                self.contas["rst_recebidos"] += 1
                self.encerrados.add(stream)
            elif tipo == HEADERS:
                self.contas["headers_recebidos"] += 1
                if flags & END_STREAM:
                    self.encerrados.add(stream)
            elif tipo == GOAWAY:
                self.contas["goaway"] = struct.unpack(">I", carga[4:8])[0]

    def abre(self, stream):
        self.saida += frame(HEADERS, END_HEADERS, stream, self.bloco)
        self.abertos.add(stream)

    def reconhece(self):
        self.ack_tardio = False
        self.saida += frame(SETTINGS, ACK, 0) * self.acks_devidos
        self.acks_devidos = 0

    def cancela(self, stream):
        self.saida += frame(RST_STREAM, 0, stream, struct.pack(">I", CANCEL))


def main():
    host, port, ca, cert, key, modo, n, fim = sys.argv[1:9]
    port, n = int(port), int(n)
    quantas = int(sys.argv[9]) if len(sys.argv) > 9 else 1
    ack_tardio = len(sys.argv) > 10 and sys.argv[10] == "ack-tardio"
    conexoes = [Conexao(host, port, ca, cert, key, ack_tardio) for _ in range(quantas)]
    for conexao in conexoes:
        conexao.bombeia(0.2)
    enviados = 0
    for conexao in conexoes:
        feitos = 0
        stream = 1
        while feitos < n and not conexao.fechada and modo in ("abertos", "reset"):
            for _ in range(min(200, n - feitos)):
                conexao.abre(stream)
                if modo == "reset":
                    conexao.cancela(stream)
                    conexao.abertos.discard(stream)
                stream += 2
                feitos += 1
            conexao.bombeia(0)
        enviados += feitos
    for conexao in conexoes:
        conexao.reconhece()
        conexao.bombeia(0.5)
    print("enviados", enviados, flush=True)
    print("pronto", flush=True)
    pronto = time.monotonic()
    fechada_apos = -1.0
    todos_encerrados = False
    while time.monotonic() - pronto < 60 and not os.path.exists(fim):
        for conexao in conexoes:
            conexao.bombeia(0.1 / len(conexoes))
        if not todos_encerrados and modo == "abertos" and all(c.abertos <= c.encerrados for c in conexoes):
            todos_encerrados = True
            print("todos_encerrados_apos", "%.1f" % (time.monotonic() - pronto), flush=True)
        if all(c.fechada for c in conexoes):
            fechada_apos = time.monotonic() - pronto
            break
    contas = {}
    for conexao in conexoes:
        for nome, valor in conexao.contas.items():
            if nome in ("goaway", "max_streams_do_servidor"):
                contas[nome] = max(contas.get(nome, -1), valor)
            else:
                contas[nome] = contas.get(nome, 0) + valor
    contas["encerrados"] = sum(len(c.abertos & c.encerrados) for c in conexoes)
    contas["mantidos"] = sum(len(c.abertos - c.encerrados) for c in conexoes if not c.fechada)
    contas["conexoes_fechadas"] = sum(1 for c in conexoes if c.fechada)
    for nome, valor in contas.items():
        print(nome, valor)
    print("fechada_apos", "%.1f" % fechada_apos, flush=True)
    for conexao in conexoes:
        try:
            conexao.sock.close()
        except OSError:
            pass


if __name__ == "__main__":
    main()
