#!/usr/bin/env python3
"""A report server that goes away in the middle of a client's activation, at a set moment.

    servidor_http2_que_some.py HOST PORT CA CERT KEY QUANDO

It takes one TLS connection (the client's certificate required, signed by CA), speaks just
enough HTTP/2 and gRPC for the session method, and:
  QUANDO=fecha        answers the creation of the object, then closes the connection when
                      the next request (the interface's question) comes;
  QUANDO=qi:HHHHHHHH  answers the creation, then answers the next request with that result;
  QUANDO=cria:HHHHHHHH answers the creation itself with that result;
  QUANDO=tls          goes away as soon as the TLS handshake is done (the client's certificate
                      accepted), before any HTTP/2: its port closed first, then the connection,
                      as a server killed at that moment.
Once the client ends its session, it ends the call as a server does (grpc-status 0).
It prints "escuta" once it listens and "feito N" with the requests it read, then ends.
Only the standard library: its header blocks are HPACK literals, and it never reads the
client's (it does not need their contents).
"""
import socket
import ssl
import struct
import sys

DATA, HEADERS, SETTINGS, PING, WINDOW_UPDATE = 0, 1, 4, 6, 8
END_STREAM, END_HEADERS, ACK = 0x1, 0x4, 0x1


def frame(kind, flags, stream, payload=b""):
    return struct.pack(">I", len(payload))[1:] + bytes([kind, flags]) + struct.pack(">I", stream) + payload


def literal(name, value):
    name, value = name.encode(), value.encode()
    return b"\x00" + bytes([len(name)]) + name + bytes([len(value)]) + value


def resposta(hr, objeto):
    # The Reply message: hr (sfixed32, field 1), object (uint64, field 2).
    corpo = b""
    if hr:
        corpo += b"\x0d" + struct.pack("<I", hr)
    if objeto:
        corpo += b"\x10" + bytes([objeto])
    return b"\x00" + struct.pack(">I", len(corpo)) + corpo


def main():
    host, port, ca, cert, key, quando = sys.argv[1:7]
    contexto = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    contexto.load_cert_chain(cert, key)
    contexto.load_verify_locations(ca)
    contexto.verify_mode = ssl.CERT_REQUIRED
    contexto.set_alpn_protocols(["h2"])
    escuta = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    escuta.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    escuta.bind((host, int(port)))
    escuta.listen(1)
    escuta.settimeout(60)
    print("escuta", flush=True)
    bruto, _ = escuta.accept()
    bruto.settimeout(60)
    conexao = contexto.wrap_socket(bruto, server_side=True)
    if quando == "tls":
        escuta.close()
        print("feito 0", flush=True)
        conexao.close()
        return
    entrada = b""
    while len(entrada) < 24:
        entrada += conexao.recv(65536)
    entrada = entrada[24:]   # the preface
    conexao.sendall(frame(SETTINGS, 0, 0))
    cabecalhos = literal(":status", "200") + literal("content-type", "application/grpc")
    pedidos = 0
    mensagem = b""
    respondeu_cabecalhos = set()
    try:
        while True:
            while len(entrada) < 9 or len(entrada) < 9 + int.from_bytes(entrada[:3], "big"):
                pedaco = conexao.recv(65536)
                if not pedaco:
                    raise EOFError
                entrada += pedaco
            tamanho = int.from_bytes(entrada[:3], "big")
            tipo, flags = entrada[3], entrada[4]
            stream = struct.unpack(">I", entrada[5:9])[0] & 0x7FFFFFFF
            carga = entrada[9:9 + tamanho]
            entrada = entrada[9 + tamanho:]
            if tipo == SETTINGS and not flags & ACK:
                conexao.sendall(frame(SETTINGS, ACK, 0))
            elif tipo == PING and not flags & ACK:
                conexao.sendall(frame(PING, ACK, 0, carga))
            elif tipo == DATA:
                if carga:
                    conexao.sendall(frame(WINDOW_UPDATE, 0, 0, struct.pack(">I", len(carga))) +
                                    frame(WINDOW_UPDATE, 0, stream, struct.pack(">I", len(carga))))
                mensagem += carga
                while len(mensagem) >= 5 and len(mensagem) >= 5 + struct.unpack(">I", mensagem[1:5])[0]:
                    mensagem = mensagem[5 + struct.unpack(">I", mensagem[1:5])[0]:]
                    pedidos += 1
                    saida = b""
                    if stream not in respondeu_cabecalhos:
                        respondeu_cabecalhos.add(stream)
                        saida += frame(HEADERS, END_HEADERS, stream, cabecalhos)
                    if pedidos == 1:
                        hr = int(quando[5:], 16) if quando.startswith("cria:") else 0
                        saida += frame(DATA, 0, stream, resposta(hr, 0 if hr else 1))
                    elif quando == "fecha":
                        raise EOFError
                    else:
                        saida += frame(DATA, 0, stream, resposta(int(quando[3:], 16), 0))
                    conexao.sendall(saida)
            if tipo in (DATA, HEADERS) and flags & END_STREAM:
                # The client ended its session: the call's end, as a server gives it.
                if stream not in respondeu_cabecalhos:
                    conexao.sendall(frame(HEADERS, END_HEADERS, stream, cabecalhos))
                conexao.sendall(frame(HEADERS, END_HEADERS | END_STREAM, stream, literal("grpc-status", "0")))
                break
    except (EOFError, OSError):
        pass
    print("feito", pedidos, flush=True)
    try:
        bruto.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass
    conexao.close()
    escuta.close()


if __name__ == "__main__":
    main()
