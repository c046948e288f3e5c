// Object storage through @supabase/storage-js.
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { describe, test } from 'node:test';
import { StorageClient } from '@supabase/storage-js';
import { settings, WORLD } from './lib/world.mjs';

const cfg = settings();
const client = (token) =>
  new StorageClient(`${cfg.url}/storage/v1`, { apikey: cfg.anonKey, Authorization: `Bearer ${token}` });
const alice = client(cfg.aliceToken).from('staff-photos');
const bob = client(cfg.bobToken).from('staff-photos');
const folder = `staff-photos/${WORLD.s1}/${randomUUID()}`;

describe('storage', () => {
  test('upload, duplicate, upsert and the public address', async () => {
    const path = `${folder}/b.png`;
    const bytes = Buffer.from([0x89, 0x50, 0x4e, 0x47, 1, 2, 3]);
    const up = await alice.upload(path, bytes, { contentType: 'image/png', cacheControl: '60' });
    assert.equal(up.error, null);
    assert.equal(up.data.path, path);
    assert.equal(up.data.fullPath, `staff-photos/${path}`);
    assert.match(up.data.id, /^[0-9a-f-]{36}$/);

    const again = await alice.upload(path, bytes, { contentType: 'image/png' });
    assert.equal(again.data, null);
    assert.equal(again.error.statusCode, '409');
    assert.equal(again.error.status, 400);

    const newer = Buffer.from('newer bytes');
    const over = await alice.upload(path, newer, { contentType: 'image/png', cacheControl: '60', upsert: true });
    assert.equal(over.error, null);

    const { data } = alice.getPublicUrl(path);
    const res = await fetch(data.publicUrl);
    assert.equal(res.status, 200);
    assert.deepEqual(Buffer.from(await res.arrayBuffer()), newer);
    assert.equal(res.headers.get('content-type'), 'image/png');
    assert.equal(res.headers.get('cache-control'), 'max-age=60');
    assert.match(res.headers.get('etag'), /^"[0-9a-f]{32}"$/);

    const dl = await alice.download(path);
    assert.equal(dl.error, null);
    assert.deepEqual(Buffer.from(await dl.data.arrayBuffer()), newer);

    const info = await alice.info(path);
    assert.equal(info.error, null);
    assert.equal(info.data.size, newer.length);
    assert.equal(info.data.contentType, 'image/png');

    assert.equal((await alice.exists(path)).data, true);
    assert.equal((await alice.exists(`${folder}/missing.png`)).data, false);
  });

  test('a Blob goes up as multipart/form-data', async () => {
    const path = `${folder}/blob.jpg`;
    const blob = new Blob([Buffer.from('blob bytes')], { type: 'image/jpeg' });
    const up = await alice.upload(path, blob, { cacheControl: '3600' });
    assert.equal(up.error, null);
    const res = await fetch(alice.getPublicUrl(path).data.publicUrl);
    assert.equal(await res.text(), 'blob bytes');
    assert.equal(res.headers.get('content-type'), 'image/jpeg');
    assert.equal(res.headers.get('cache-control'), 'max-age=3600');
  });

  test('list below a prefix, folders first', async () => {
    for (const name of ['sub/x.jpg', 'c.jpg', 'a.jpg']) {
      const r = await alice.upload(`${folder}/list/${name}`, Buffer.from(name), { contentType: 'image/jpeg' });
      assert.equal(r.error, null);
    }
    const asc = await alice.list(`${folder}/list`);
    assert.equal(asc.error, null);
    assert.deepEqual(asc.data.map((e) => e.name), ['sub', 'a.jpg', 'c.jpg']);
    assert.equal(asc.data[0].id, null);
    assert.equal(asc.data[1].metadata.mimetype, 'image/jpeg');
    assert.equal(asc.data[1].metadata.size, 5);

    const desc = await alice.list(`${folder}/list`, { limit: 10, sortBy: { column: 'name', order: 'desc' } });
    assert.deepEqual(desc.data.map((e) => e.name), ['sub', 'c.jpg', 'a.jpg']);
    const search = await alice.list(`${folder}/list`, { search: 'c' });
    assert.deepEqual(search.data.map((e) => e.name), ['c.jpg']);

    // bob belongs to another store: he sees nothing there.
    assert.deepEqual((await bob.list(`${folder}/list`)).data, []);
  });

  test('remove returns the removed objects only', async () => {
    const path = `${folder}/gone.png`;
    assert.equal((await alice.upload(path, Buffer.from('x'), { contentType: 'image/png' })).error, null);
    const r = await alice.remove([path, `${folder}/missing.png`]);
    assert.equal(r.error, null);
    assert.equal(r.data.length, 1);
    assert.equal(r.data[0].name, path);
    const dl = await alice.download(path);
    assert.equal(dl.error.statusCode, '404');
  });

  test('refusals: missing object, bad key, other store, anonymous', async () => {
    const missing = await alice.download(`${folder}/never.png`);
    assert.equal(missing.error.statusCode, '404');
    assert.equal(missing.error.status, 400);

    const vietnamese = await alice.upload(`${folder}/ảnh.jpg`, Buffer.from('x'), { contentType: 'image/jpeg' });
    assert.equal(vietnamese.error.statusCode, '400');
    assert.match(vietnamese.error.message, /^Invalid key: /);

    const intruder = await bob.upload(`${folder}/intruder.png`, Buffer.from('x'), { contentType: 'image/png' });
    assert.equal(intruder.error.statusCode, '403');

    const anon = client(cfg.anonKey).from('staff-photos');
    const refused = await anon.upload(`${folder}/anon.png`, Buffer.from('x'), { contentType: 'image/png' });
    assert.equal(refused.error.statusCode, '403');

    const noBucket = await client(cfg.aliceToken).from('no-such-bucket').upload('a.png', Buffer.from('x'));
    assert.equal(noBucket.error.statusCode, '404');
  });

  test('buckets', async () => {
    const { data, error } = await client(cfg.aliceToken).listBuckets();
    assert.equal(error, null);
    assert.deepEqual(data.map((b) => b.id).sort(),
      ['bug-screenshots', 'invoices', 'ops-photos', 'product-images', 'staff-photos']);
  });
});
