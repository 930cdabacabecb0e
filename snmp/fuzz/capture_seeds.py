#!/usr/bin/env python3
"""Captures real SNMP datagrams from net-snmp as seeds of the BER decoder's fuzz corpus.

snmptrap sends v1 and v2c traps to a loopback listener; snmpget, snmpgetnext and snmpbulkget
talk to a loopback snmpd through a relay that records the request and the agent's response.
Usage: capture_seeds.py <corpus folder>. Nothing leaves the machine.
"""
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time

ENTERPRISE = "1.3.6.1.4.1.8072.2.3.1"  # net-snmp's example notification tree
SYS_DESCR = "1.3.6.1.2.1.1.1.0"
SYS_UPTIME = "1.3.6.1.2.1.1.3.0"
SYS_NAME = "1.3.6.1.2.1.1.5.0"
IF_HC_IN_OCTETS_1 = "1.3.6.1.2.1.31.1.1.1.6.1"  # a Counter64
MISSING = "1.3.6.1.4.1.99999.1.0"  # no agent holds it


def environment(home):
    for sub in ("persist", "conf"):
        os.makedirs(os.path.join(home, sub), exist_ok=True)
    return {"MIBS": "", "MIBDIRS": os.path.join(home, "conf"), "SNMP_PERSISTENT_DIR": os.path.join(home, "persist"),
            "SNMPCONFPATH": os.path.join(home, "conf"), "HOME": home, "PATH": "/usr/bin:/bin:/usr/sbin"}


def bind_loopback():
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", 0))
    sock.settimeout(5)
    return sock


def capture_trap(home, args):
    """Runs snmptrap against a listener and returns the one datagram it sent."""
    listener = bind_loopback()
    port = listener.getsockname()[1]
    version = args[:4]  # -v N -c community come before the destination
    subprocess.run(["snmptrap", *version, f"127.0.0.1:{port}", *args[4:]], env=environment(home), check=True)
    data, _ = listener.recvfrom(65535)
    listener.close()
    return data


class Relay:
    """Forwards datagrams between a manager and snmpd, keeping each one."""

    def __init__(self, agent_port):
        self.sock = bind_loopback()
        self.port = self.sock.getsockname()[1]
        self.agent = ("127.0.0.1", agent_port)
        self.records = []
        self.stop = False
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        manager = None
        self.sock.settimeout(0.2)
        while not self.stop:
            try:
                data, sender = self.sock.recvfrom(65535)
            except socket.timeout:
                continue
            if sender == self.agent:
                self.records.append(("response", data))
                self.sock.sendto(data, manager)
            else:
                manager = sender
                self.records.append(("request", data))
                self.sock.sendto(data, self.agent)

    def close(self):
        self.stop = True
        self.thread.join()
        self.sock.close()


def start_snmpd(home):
    conf = os.path.join(home, "snmpd.conf")
    with open(conf, "w") as out:
        out.write("rocommunity public 127.0.0.1\nsysDescr lumo seed agent\nsysName seedhost\n")
    probe = bind_loopback()
    port = probe.getsockname()[1]
    probe.close()
    agent = subprocess.Popen(["/usr/sbin/snmpd", "-f", "-Lo", "-C", "-c", conf, "-p", os.path.join(home, "snmpd.pid"),
                              "-M", os.path.join(home, "conf"), f"udp:127.0.0.1:{port}"],
                             env=environment(home), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    return agent, port


def exchange(home, agent_port, tool, options, oids):
    """Runs one manager command through the relay; returns (request, response)."""
    relay = Relay(agent_port)
    subprocess.run([tool, *options, f"127.0.0.1:{relay.port}", *oids], env=environment(home),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    relay.close()
    requests = [d for kind, d in relay.records if kind == "request"]
    responses = [d for kind, d in relay.records if kind == "response"]
    return requests[0], responses[0]


def main():
    folder = sys.argv[1]
    seeds = {}
    with tempfile.TemporaryDirectory() as home:
        # v1 trap of the enterprise (generic trap 6, its own trap number 17) with a string var bind.
        seeds["v1-trap-enterprise"] = capture_trap(
            home, ["-v", "1", "-c", "public", ENTERPRISE, "", "6", "17", "", SYS_NAME, "s", "printer one"])
        # v1 trap, generic linkDown (2) with an INTEGER var bind.
        seeds["v1-trap-link-down"] = capture_trap(
            home, ["-v", "1", "-c", "public", ENTERPRISE, "", "2", "0", "", "1.3.6.1.2.1.2.2.1.1.2", "i", "2"])
        # v2c trap (tag 0xA7): sysUpTime, snmpTrapOID and a var bind of each common type.
        seeds["v2c-trap"] = capture_trap(
            home, ["-v", "2c", "-c", "public", "", "1.3.6.1.6.3.1.1.5.3", "1.3.6.1.2.1.2.2.1.1.2", "i", "2",
                   SYS_NAME, "s", "printer one", "1.3.6.1.2.1.4.20.1.1.1", "a", "192.168.0.7",
                   "1.3.6.1.2.1.2.2.1.10.2", "c", "4294967295", "1.3.6.1.2.1.2.2.1.5.2", "u", "100000000",
                   SYS_UPTIME, "t", "12345", "1.3.6.1.4.1.8072.9.9", "o", "1.3.6.1.2.1"])
        agent, port = start_snmpd(home)
        try:
            v1 = ["-v", "1", "-c", "public", "-r", "0"]
            v2c = ["-v", "2c", "-c", "public", "-r", "0"]
            request, response = exchange(home, port, "snmpget", v2c, [SYS_DESCR, SYS_UPTIME])
            seeds["v2c-get-request"] = request
            seeds["v2c-get-response"] = response
            _, response = exchange(home, port, "snmpget", v1, [SYS_DESCR, SYS_NAME])
            seeds["v1-get-response"] = response
            # v1 reports a missing object as error status noSuchName (2) with its index.
            _, response = exchange(home, port, "snmpget", v1, [SYS_DESCR, MISSING])
            seeds["v1-get-response-no-such-name"] = response
            # v2c reports it in place as the exception value noSuchObject (0x80); a Counter64 beside it.
            _, response = exchange(home, port, "snmpget", v2c, [MISSING, IF_HC_IN_OCTETS_1])
            seeds["v2c-get-response-no-such-object"] = response
            request, response = exchange(home, port, "snmpbulkget", v2c + ["-Cn0", "-Cr4"], ["1.3.6.1.2.1.2.2.1"])
            seeds["v2c-getbulk-request"] = request
            seeds["v2c-getbulk-response"] = response
        finally:
            agent.terminate()
            agent.wait()
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
