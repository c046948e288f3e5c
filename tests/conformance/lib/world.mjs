// The fixture's ids (fixture.sql) and the connection settings run.mjs hands to the tests.
export const WORLD = {
  alice: 'a11ce000-0000-4000-8000-000000000001',
  bob: 'b0b00000-0000-4000-8000-000000000002',
  carol: 'ca201000-0000-4000-8000-000000000003',
  s1: '5e000001-0000-4000-8000-000000000001',
  s2: '5e000002-0000-4000-8000-000000000002',
  p1: '00000000-0000-4000-8000-0000000000a1',
  p2: '00000000-0000-4000-8000-0000000000a2',
};

export function settings() {
  const need = (name) => {
    const v = process.env[name];
    if (!v) throw new Error(`${name} is not set: run the suite through run.mjs`);
    return v;
  };
  return {
    url: need('VELICO_URL'),
    anonKey: need('VELICO_ANON_KEY'),
    serviceKey: need('VELICO_SERVICE_KEY'),
    aliceToken: need('VELICO_ALICE_TOKEN'),
    bobToken: need('VELICO_BOB_TOKEN'),
    carolToken: need('VELICO_CAROL_TOKEN'),
  };
}

// Whether the back end serves the realtime websocket at all: a back end without it answers the upgrade with
// HTTP 404 (no such route). Any other answer means it is served, and its tests must pass.
export async function realtimeServed(url, apiKey) {
  const { default: WebSocket } = await import('ws');
  const wsUrl = `${url.replace(/^http/, 'ws')}/realtime/v1/websocket?apikey=${encodeURIComponent(apiKey)}&vsn=1.0.0`;
  return new Promise((resolve) => {
    const ws = new WebSocket(wsUrl);
    ws.on('open', () => {
      ws.close();
      resolve(true);
    });
    ws.on('unexpected-response', (_req, res) => {
      res.resume();
      resolve(res.statusCode !== 404);
    });
    ws.on('error', () => resolve(true));
  });
}
