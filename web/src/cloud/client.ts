import { createClient } from '@supabase/supabase-js';
import type { Link } from '../store';
import { uploadImageType } from './imageType';
import { encodeObjectPath, imageObjectPath, toCloudLinkRow } from './rows';
import type { CloudConfig, CloudEntityRow, CloudError, CloudUniverseRow } from './types';

const IMAGE_BUCKET = 'images';

/**
 * The page's writes to the hosted backend. The client is never signed in, so
 * each request carries the publishable key as API key and bearer token.
 */
export function createCloudApi(config: CloudConfig) {
  const client = createClient(config.url, config.key);

  return {
    async createUniverse(name: string, userId: string): Promise<CloudUniverseRow> {
      const { data, error } = await client.from('universes').insert({ name, user_id: userId }).select().single();
      if (error) throw error;
      return data as CloudUniverseRow;
    },

    async createEntity(row: CloudEntityRow): Promise<CloudEntityRow> {
      const { data, error } = await client.from('entities').insert(row).select().single();
      if (error) throw error;
      return data as CloudEntityRow;
    },

    /**
     * Writes the whole row (universe, type, name, data, body, tags) over the
     * row of that id and that user: a create whose row the backend holds
     * already, such as a file imported again. No such row (none, or another
     * user's) is an error, and nothing changes.
     */
    async updateOwnEntity(row: CloudEntityRow): Promise<CloudEntityRow> {
      const { universe_id, type, name, data, body, tags } = row;
      const { data: changed, error } = await client
        .from('entities')
        .update({ universe_id, type, name, data, body, tags })
        .eq('id', row.id)
        .eq('user_id', row.user_id)
        .select()
        .single();
      if (error) throw error;
      return changed as CloudEntityRow;
    },

    /** A missing row is an error: the single-row answer then has zero rows. */
    async updateEntity(id: string, row: CloudEntityRow): Promise<CloudEntityRow> {
      const { data, error } = await client.from('entities').update(row).eq('id', id).select().single();
      if (error) throw error;
      return data as CloudEntityRow;
    },

    async deleteEntity(id: string): Promise<void> {
      const { error } = await client.from('entities').delete().eq('id', id);
      if (error) throw error;
    },

    /**
     * Stores an image file under a new object path (never replacing one) and
     * answers its public address. Throws for a file that is not an image: one
     * whose type is not an image type, or, without a type, whose first bytes
     * are no known image format.
     */
    async uploadImage(file: File, userId: string, entityId: string): Promise<string> {
      const type = await uploadImageType(file);
      if (type === null) throw new Error(`Not an image file: "${file.type}"`);
      const bucket = client.storage.from(IMAGE_BUCKET);
      // The client puts the path into both addresses as it is given: it must
      // arrive encoded. The public address is encoded whole by the client
      // (which would encode the "%"s again), so it is built from the bucket's.
      const path = encodeObjectPath(imageObjectPath(userId, entityId, file.name));
      // The client sends a file with the file's own type, so a type found in
      // its bytes goes on a copy (which shares the bytes).
      const body = type === file.type ? file : new File([file], file.name, { type });
      const { error } = await bucket.upload(path, body, { cacheControl: '3600', upsert: false, contentType: type });
      if (error) throw error;
      return bucket.getPublicUrl('').data.publicUrl + path;
    },

    /** Never throws: answers the service's error, or null. */
    async insertCloudLink(link: Link): Promise<CloudError | null> {
      const { error } = await client.from('links').insert(toCloudLinkRow(link));
      return error;
    },

    /**
     * Sent at once; callers do not wait for it. The query builder sends only
     * when then-ed, so it is then-ed here. Never rejects.
     */
    deleteCloudLink(sourceId: string, targetId: string): Promise<void> {
      const sent = client
        .from('links')
        .delete()
        .eq('source_id', sourceId)
        .eq('target_id', targetId)
        .then(
          () => undefined,
          () => undefined,
        );
      return Promise.resolve(sent);
    },
  };
}

export type CloudApi = ReturnType<typeof createCloudApi>;
